/*
 * Runs the profile's opt-in switch and keeps it in step with the published profile. Profiles come
 * in through `subscribe` and set the flag, the missing-information state and the student id. A
 * change, from the switch or from the opt-in publisher, moves the flag at once and passes through
 * `didUpdateShortlistIsEnabledSubject`, whose subscriber starts the spinner, tracks the choice and
 * sends it, or holds it until an id is known. The answer ends in `handleTalentStatusResult`, which
 * undoes a refused change or leads on to the congratulation.
 */
#include "app/shortlist/ShortlistOptionViewModel.h"

#include "Analytics/TrackingEvent.h"
#include "UserProfileService/ProfileCompletion.h"
#include "app/core/Localized.h"

namespace kestrova {

using shortlist_detail::TalentStatusResult;

bool ShortlistOptionViewModel::hasMissingInformation(const UserProfile& profile) {
    return shortlist_detail::isIncompleteForShortlist(profile);
}

ShortlistOptionViewModel::ShortlistOptionViewModel(Token, reactive::PassthroughSubject<ProfileNavigationAction> navigationSubject)
    : moreInfoButtonTitle(localized("user_profile_shortlist_options_more_information_button_title")),
      explanationText(localized("user_profile_shortlist_options_explanation_text")),
      presentShortlistExplanation(presentShortlistExplanationSubject.eraseToAnyPublisher()),
      isShortlistEnabled(*this, false),
      isLoading(*this, false),
      alertViewModel(*this, std::nullopt),
      hasMissingInfo(*this, false),
      profileNavigationSubject(std::move(navigationSubject)) {}

std::shared_ptr<ShortlistOptionViewModel> ShortlistOptionViewModel::make(
    reactive::AnyPublisher<UserProfile, reactive::Never> profilePublisher,
    reactive::PassthroughSubject<ProfileNavigationAction> profileNavigationSubject,
    reactive::AnyPublisher<reactive::Unit, reactive::Never> optinShortlistPublisher) {
    // Subscribing waits until the shared pointer exists: inside the constructor `weak_from_this()`
    // would be empty, and the callbacks would find no model.
    auto model = std::make_shared<ShortlistOptionViewModel>(Token{}, std::move(profileNavigationSubject));
    model->subscribe(std::move(profilePublisher), std::move(optinShortlistPublisher));
    return model;
}

void ShortlistOptionViewModel::subscribe(reactive::AnyPublisher<UserProfile, reactive::Never> profiles,
                                         reactive::AnyPublisher<reactive::Unit, reactive::Never> optinShortlistPublisher) {
    // Only a change in the profile's own value reaches the flag. If the profile says off, the
    // student turns the switch on and the same profile is published again, the repeated off is
    // filtered out and the switch stays on while the request runs.
    profiles.map([](const UserProfile& profile) { return profile.isShortlistOptin; }).removeDuplicates().assign(isShortlistEnabled);
    profiles.map(&ShortlistOptionViewModel::hasMissingInformation).removeDuplicates().assign(hasMissingInfo);

    std::weak_ptr<ShortlistOptionViewModel> weak = weak_from_this();
    profiles.map([](const UserProfile& profile) { return profile.studentProfileId; })
        .removeDuplicates()
        .sink([weak](const foundation::UUID& id) {
            if (auto self = weak.lock()) self->studentProfileIdDidChange(id);
        })
        .store(cancellables);

    didUpdateShortlistIsEnabledSubject
        .sink([weak](bool value) {
            auto self = weak.lock();
            if (!self) return;
            self->isLoading.set(true);
            shortlist_detail::track(TrackingEvent::shortlistOptin(
                value ? TrackingEvent::ShortListOptinResponse::optin : TrackingEvent::ShortListOptinResponse::optout, "profile"));
            if (self->studentProfileId_) {
                self->send(value, *self->studentProfileId_);
            } else {
                // The spinner stays on while the value waits for the first profile. A later change
                // overwrites it, so after on and then off only off is sent.
                self->waitingValue_ = value;
            }
        })
        .store(cancellables);

    optinShortlistPublisher
        .sink([weak](reactive::Unit) {
            if (auto self = weak.lock()) self->requestShortlistOptin();
        })
        .store(cancellables);
}

void ShortlistOptionViewModel::studentProfileIdDidChange(const foundation::UUID& id) {
    studentProfileId_ = id;
    if (auto waiting = waitingValue_) {
        // Cleared before sending, so a later change of id does not send the same choice again.
        waitingValue_.reset();
        send(*waiting, id);
    }
}

void ShortlistOptionViewModel::send(bool isOptin, const foundation::UUID& studentProfileId) {
    std::weak_ptr<ShortlistOptionViewModel> weak = weak_from_this();
    // Sent changes run to their end: the profile reaches the session even when the profile screen
    // is gone by then, as long as the session is still the sender's; an answer for a session that
    // is over changes nothing of what the next student sees.
    shortlist_detail::sendTalentStatus(SetTalentStatusForm{isOptin, studentProfileId},
                                       [weak, isOptin](const TalentStatusResult& result, bool dropped) {
                                           auto self = weak.lock();
                                           if (!self) return;
                                           // A dropped answer only ends the spinner: the switch is
                                           // not moved, no alert is raised and no congratulation
                                           // follows.
                                           if (dropped) {
                                               self->isLoading.set(false);
                                           } else {
                                               self->handleTalentStatusResult(result, isOptin);
                                           }
                                       },
                                       "ShortlistOptionViewModel", weak);
}

void ShortlistOptionViewModel::handleTalentStatusResult(const TalentStatusResult& result, bool requested) {
    // A refusal leaves the profile as it was, so its subscription would publish nothing and the
    // flag has to be put back by hand: a refused opt-in sets it to false, a refused opt-out to
    // true.
    if (result.isFailure()) {
        // Only the school's lock raises an alert of this model's; for other refusals it just moves
        // the switch back.
        if (result.error().kind() == SetTalentStatusError::Kind::shortlistDisabled) {
            alertViewModel.set(AlertViewModel{localized("shortlist_locked_by_uni_error_title"),
                                              localized("shortlist_locked_by_uni_error_description"),
                                              AlertButtonViewModel::defaultButton(localized("ok_button_title")), std::nullopt});
            shortlist_detail::track(TrackingEvent::screenViewed("shortlist_locked_by_uni", std::nullopt, std::nullopt));
        }
        // Back to where it was before this request: the opposite of what it carried, whatever
        // other change was made meanwhile.
        isShortlistEnabled.set(!requested);
    } else if (result.value().isShortlistOptin && !shortlist_detail::congratulationWasShown()) {
        // Reached when the answered profile is opted in and the mark is not yet stored. The mark
        // is only read here, so navigation and the attribution event both depend on it still being
        // absent.
        profileNavigationSubject.send(ProfileNavigationAction::shortlistEnabled());
        shortlist_detail::reportShortlistable();
    }
    // Cleared last, so the switch that replaces the spinner already shows its final position.
    isLoading.set(false);
}

void ShortlistOptionViewModel::presentMissingInformationAlert() {
    alertViewModel.set(AlertViewModel{localized("optin_shortlist_missing_info_alert_title"), localized("optin_shortlist_missing_info_alert_body"),
                                      AlertButtonViewModel::defaultButton(localized("ok_button_title")), std::nullopt});
}

void ShortlistOptionViewModel::setShortlistEnabled(bool isEnabled) {
    // Only turning on needs complete information; turning off goes through whatever is missing.
    if (isEnabled && hasMissingInfo.get()) {
        presentMissingInformationAlert();
        return;
    }
    // The flag is set before the subject sends, so subscribers that run at once already find the
    // new value.
    isShortlistEnabled.set(isEnabled);
    didUpdateShortlistIsEnabledSubject.send(isEnabled);
}

// Applies the same check as turning the switch on, for an opt-in that arrives through the
// publisher given to `make`.
void ShortlistOptionViewModel::requestShortlistOptin() {
    if (hasMissingInfo.get()) {
        presentMissingInformationAlert();
        return;
    }
    isShortlistEnabled.set(true);
    didUpdateShortlistIsEnabledSubject.send(true);
}

ShortListDescriptionViewModel::ShortListDescriptionViewModel()
    : title(localized("onboarding_shortlist_more_info_view_title")),
      sectionOneTitle(localized("onboarding_shortlist_more_info_description_section_one_title")),
      sectionOneFirstDescription(localized("onboarding_shortlist_more_info_description_section_one_first_description")),
      sectionOneSecondDescription(localized("onboarding_shortlist_more_info_description_section_one_second_description")),
      sectionTwoTitle(localized("onboarding_shortlist_more_info_description_section_two_title")),
      sectionTwoDescription(localized("onboarding_shortlist_more_info_description_section_two_description")) {}

}  // namespace kestrova
