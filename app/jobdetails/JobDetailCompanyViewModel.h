#pragma once
// The company block of job details (and of shortlist details): it loads the company once and
// shows a shimmering sample while it loads, the company once loaded, and nothing on failure.
#include <optional>

#include "Analytics/ContentContext.h"
#include "app/jobdetails/JobDetailCompanyInnerViewModel.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class JobDetailCompanyViewModel : public reactive::ObservableObject {
public:
    class State {
    public:
        enum class Kind { loading, content, empty };

        static State loading(JobDetailCompanyInnerViewModel inner) { return {Kind::loading, std::move(inner)}; }
        static State content(JobDetailCompanyInnerViewModel inner) { return {Kind::content, std::move(inner)}; }
        static State empty() { return {Kind::empty, std::nullopt}; }

        Kind kind() const { return kind_; }
        // The block of loading and content; none for empty.
        const JobDetailCompanyInnerViewModel* inner() const { return inner_ ? &*inner_ : nullptr; }

    private:
        State(Kind kind, std::optional<JobDetailCompanyInnerViewModel> inner) : kind_(kind), inner_(std::move(inner)) {}
        Kind kind_;
        std::optional<JobDetailCompanyInnerViewModel> inner_;
    };

    // Starts in `loading` with the sample block and asks the job service for the company at once.
    // Any failure ends in `empty`; there is no retry. The answer is received on the environment's
    // scheduler and the subscription lives as long as this model.
    JobDetailCompanyViewModel(const foundation::UUID& companyId, const ContentContext& contentContext);

    reactive::Published<State> state{*this, State::loading(JobDetailCompanyInnerViewModel::preview())};
};

}  // namespace kestrova
