/*
 * Supplies the goal card's texts and keeps its state in step with the server. A load request
 * starts a read of the goal, the result becomes a filled or an empty state, and that state is set
 * on the scheduler the view's updates use. Edit requests take a separate path: the view sends them
 * into a subject and the owner listens on its public stream.
 */
#include "app/onboarding/EditSegmentationChoiceCardViewModel.h"

#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "platform/reactive/Fail.h"
#include "services/Services/Services.h"

namespace kestrova {

// Loading and empty share the text after the switch, so a card shows the no-goal title until its
// first answer arrives.
std::string EditSegmentationChoiceCardViewModel::State::title() const {
    if (kind_ == Kind::filled && status_) {
        switch (*status_) {
            case UniversalJourneyStatus::knowYourSelf:
                return localized("edit_profile_universal_journey_know_yourself_title");
            case UniversalJourneyStatus::exploreMarket:
                return localized("edit_profile_universal_journey_explore_title");
            case UniversalJourneyStatus::createOpportunities:
                return localized("edit_profile_universal_journey_job_search_title");
        }
    }
    return localized("edit_profile_empty_goal_title");
}

std::string EditSegmentationChoiceCardViewModel::State::subtitle() const {
    if (kind_ == Kind::filled && status_) {
        switch (*status_) {
            case UniversalJourneyStatus::knowYourSelf:
                return localized("universal_journey_know_yourself_subtitle");
            case UniversalJourneyStatus::exploreMarket:
                return localized("universal_journey_explore_subtitle");
            case UniversalJourneyStatus::createOpportunities:
                return localized("universal_journey_job_search_subtitle");
        }
    }
    return localized("edit_profile_empty_goal_subtitle");
}

EditSegmentationChoiceCardViewModel::EditSegmentationChoiceCardViewModel(Token)
    : editButtonTitle(localized("edit_button_title")) {
    // The subject is declared after the public stream.
    redirectToSegmentationChoice = redirectToSegmentationChoiceSubject.eraseToAnyPublisher();
}

// Binding is a separate step because weak_from_this gives an empty pointer until a shared_ptr owns
// the object, which is not yet so in the constructor.
std::shared_ptr<EditSegmentationChoiceCardViewModel> EditSegmentationChoiceCardViewModel::make() {
    auto model = std::make_shared<EditSegmentationChoiceCardViewModel>(Token{});
    model->bind();
    return model;
}

void EditSegmentationChoiceCardViewModel::bind() {
    using Status = UniversalJourneyStatus;
    const auto& env = AppEnvironment::current();
    std::weak_ptr<EditSegmentationChoiceCardViewModel> weak = weak_from_this();
    loadStateSubject.eraseToAnyPublisher()
        .flatMap([](reactive::Unit) {
            // Looked up at each request and not captured once, so a load uses the services current
            // at that time.
            const auto& services = AppEnvironment::current().services;
            if (!services->userProfile.getUniversalJourneyStatus) {
                environmentFieldMissing("services.userProfile.getUniversalJourneyStatus");
            }
            // The failure is replaced within this read, before it reaches the outer stream. An
            // error passed on would end the subscription, and later appearances of the card could
            // load nothing.
            auto read = services->userProfile.getUniversalJourneyStatus();
            // Every failure, a goal not filled as well as a lost connection, shows the empty card.
            return read.map([](const Status& status) { return State::filled(status); }).replaceError(State::empty());
        })
        .receiveOn(env.scheduler)
        .sink([weak](const State& answer) {
            // The subscription is stored in the model itself, so a strong capture would form a
            // cycle and the model would never be released.
            if (auto self = weak.lock()) self->state = answer;
        })
        .store(cancellables);
}

}  // namespace kestrova
