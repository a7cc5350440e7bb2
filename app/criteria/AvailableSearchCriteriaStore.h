#pragma once
// The catalogue of criteria values one criteria flow loaded, shared by its contract-types and
// job-category steps: whoever assigns `state` drives every screen that observes it. The store
// loads nothing itself.
#include <memory>
#include <optional>
#include <variant>

#include "UserProfileService/AvailableSearchCriteria.h"
#include "UserProfileService/UserProfileServiceError.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

// In a namespace of its own: the job search keeps a store of the same name for its filters.
namespace criteria {

class AvailableSearchCriteriaStore : public reactive::ObservableObject {
public:
    class State {
    public:
        enum class Kind { success, loading, error };
        static State success(AvailableSearchCriteria criteria) { return State(std::move(criteria)); }
        static State loading() { return State(Kind::loading); }
        static State error(UserProfileServiceError) { return State(Kind::error); }

        Kind kind() const { return kind_; }
        // The catalogue of a `success` state.
        const AvailableSearchCriteria* availableSearchCriteria() const { return criteria_ ? &*criteria_ : nullptr; }

    private:
        explicit State(Kind kind) : kind_(kind) {}
        explicit State(AvailableSearchCriteria criteria) : kind_(Kind::success), criteria_(std::move(criteria)) {}
        Kind kind_;
        std::optional<AvailableSearchCriteria> criteria_;
    };

    AvailableSearchCriteriaStore() : state(*this, State::loading()) {}

    reactive::Published<State> state;
};

}  // namespace criteria

namespace criteria_detail {
// Asks the profile service for the catalogue and assigns the answer (`success` or `error`),
// received on the environment's scheduler, to the store. It does not set `loading` itself. The
// request ends with the store.
void loadAvailableSearchCriteria(const std::shared_ptr<criteria::AvailableSearchCriteriaStore>& store,
                                 reactive::SubscriptionBag& cancellables);
}  // namespace criteria_detail

}  // namespace kestrova
