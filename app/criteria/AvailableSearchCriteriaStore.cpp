/*
 * Turns one catalogue request into a change of the store's state, so the caller gets no result of
 * its own and reads the outcome from the store.
 */
#include "app/criteria/AvailableSearchCriteriaStore.h"

#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "services/Services/Services.h"

namespace kestrova::criteria_detail {

void loadAvailableSearchCriteria(const std::shared_ptr<criteria::AvailableSearchCriteriaStore>& store,
                                 reactive::SubscriptionBag& cancellables) {
    const auto& env = AppEnvironment::current();
    // Held weakly because the subscription lives in the caller's bag and must not keep the store
    // alive; an answer that comes after the store is gone is dropped.
    std::weak_ptr<criteria::AvailableSearchCriteriaStore> weak = store;
    if (!env.services->userProfile.getSearchCriteria) environmentFieldMissing("services.userProfile.getSearchCriteria");
    env.services->userProfile.getSearchCriteria()
        .receiveOn(env.scheduler)
        .sink(
            [weak](const reactive::Completion<UserProfileServiceError>& completion) {
                // A normal end changes nothing here, as a value has its own handler; a failure
                // loses its cause, because `State::error` keeps only the kind.
                if (!completion.isFailure()) return;
                if (auto store = weak.lock()) store->state.set(criteria::AvailableSearchCriteriaStore::State::error(UserProfileServiceError::unknown()));
            },
            [weak](const AvailableSearchCriteria& catalogue) {
                if (auto store = weak.lock()) store->state.set(criteria::AvailableSearchCriteriaStore::State::success(catalogue));
            })
        .store(cancellables);
}

}  // namespace kestrova::criteria_detail
