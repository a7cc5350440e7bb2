/*
 * Keeps the state of the step's two switches and sends each change to the server. A flip that is
 * sent moves the switch at once, holds the screen and clears the old banner; the result handler
 * then keeps the new position or puts the old one back, and ends the hold. Both switches share the
 * loading flag, the slow flag and the banner, so the screen must not let a second change start
 * while one runs. Where to go next leaves through the navigation subject, either from a successful
 * first opt-in or from the confirm button.
 */
#include "app/shortlist/JobAlertShortlistSubscriptionViewModel.h"

#include "Analytics/TrackingEvent.h"
#include "app/core/Localized.h"
#include "app/core/SignedInProfile.h"
#include "app/ui/ErrorBanner.h"

namespace kestrova {

using shortlist_detail::ProfileResult;
using shortlist_detail::TalentStatusResult;

// Callers go through make, which holds the private Token: the methods below rely on
// weak_from_this, which needs an object owned by a shared pointer. The member navigation is drawn
// from navigationSubject, so the subject must stay declared before it.
JobAlertShortlistSubscriptionViewModel::JobAlertShortlistSubscriptionViewModel(Token)
    : isLoading(*this, false),
      mayLeaveWhileSaving(*this, false),
      errorBanner(*this, std::nullopt),
      isShortlistOptin(*this, false),
      isJobalertSubscribed(*this, false),
      navigation(navigationSubject.eraseToAnyPublisher()),
      title(localized("jobalert_shortlist_subscription_title")),
      description(localized("jobalert_shortlist_subscription_description")),
      jobalertSubscriptionTitle(localized("job_alert_subscription_switch_title")),
      jobalertSubscriptionDescription(localized("job_alert_subscription_switch_description")),
      shortlistSubscriptionTitle(localized("shortlist_subscription_switch_title")),
      shortlistSubscriptionDescription(localized("shortlist_subscription_switch_description")),
      confirmButtonTitle(localized("confirm_button_title")) {
    // Read once: a logout meanwhile leaves a step that reads as opted out and unsubscribed.
    if (const auto profile = signedInProfile()) {
        // Set directly and not through the didChange methods, so opening the step sends and tracks
        // nothing.
        isShortlistOptin.set(profile->isShortlistOptin);
        isJobalertSubscribed.set(profile->isSubscribedJobNewsletter);
    }
}

std::shared_ptr<JobAlertShortlistSubscriptionViewModel> JobAlertShortlistSubscriptionViewModel::make(
    reactive::AnyPublisher<reactive::Unit, reactive::Never> optinShortlistPublisher) {
    auto model = std::make_shared<JobAlertShortlistSubscriptionViewModel>(Token{});
    std::weak_ptr<JobAlertShortlistSubscriptionViewModel> weak = model;
    // A request from outside takes the same path as a tap, tracking included. The subscription is
    // stored in the model itself, so a strong capture here would keep the model alive through its
    // own member.
    optinShortlistPublisher
        .sink([weak](reactive::Unit) {
            if (auto self = weak.lock()) self->didChangeShortlistOptin(true);
        })
        .store(model->cancellables);
    return model;
}

namespace {

// No profile in the session (a logout meanwhile) reads as a profile that lacks everything.
bool isIncomplete(const std::optional<UserProfile>& profile) { return !shortlist_detail::isCompleteForShortlist(profile); }

}  // namespace

void JobAlertShortlistSubscriptionViewModel::didChangeShortlistOptin(bool isOn) {
    // Tracked before any check, so a flip that ends up sending nothing is counted as well.
    shortlist_detail::track(TrackingEvent::shortlistOptin(
        isOn ? TrackingEvent::ShortListOptinResponse::optin : TrackingEvent::ShortListOptinResponse::optout, "search_criteria"));
    const auto profile = signedInProfile();
    // Four cases meet here. On with an incomplete profile, or with none, stays on this device for
    // now; off with no profile resets the switch. On with a complete profile and off with any
    // profile go to the server, so past both checks the profile is there to be read.
    if (isOn && isIncomplete(profile)) {
        // Left to the shortlist onboarding that confirm starts.
        isShortlistOptin.set(true);
        return;
    }
    if (!profile) {
        // Nobody is signed in (a logout meanwhile): the step reads as opted out, so switching off
        // has nothing to send, and no profile will come to send it with.
        isShortlistOptin.set(false);
        return;
    }
    holdWhileSaving();
    // Shown before the server has answered; handleTalentStatusResult turns it back if the request
    // fails.
    isShortlistOptin.set(isOn);
    sendTalentStatus(isOn, *profile);
}

void JobAlertShortlistSubscriptionViewModel::sendTalentStatus(bool isOn, const UserProfile& profile) {
    std::weak_ptr<JobAlertShortlistSubscriptionViewModel> weak = weak_from_this();
    shortlist_detail::sendTalentStatus(SetTalentStatusForm{isOn, profile.studentProfileId},
                                       [weak, isOn](const TalentStatusResult& result, bool dropped) {
                                           auto self = weak.lock();
                                           if (!self) return;
                                           if (dropped) {
                                               // A dropped request has no result to act on, so the
                                               // hold ends and neither the switch nor the banner is
                                               // touched. Without this the switches would stay
                                               // disabled.
                                               self->isLoading.set(false);
                                               self->mayLeaveWhileSaving.set(false);
                                           } else {
                                               self->handleTalentStatusResult(result, isOn);
                                           }
                                       },
                                       "JobAlertShortlistSubscriptionViewModel", weak, letHerGoWhenSlow());
}

void JobAlertShortlistSubscriptionViewModel::holdWhileSaving() {
    isLoading.set(true);
    // Each write starts as not yet slow, so the way out opens for this write's own delay and not
    // for an earlier one's.
    mayLeaveWhileSaving.set(false);
    errorBanner.set(std::nullopt);
}

std::function<void()> JobAlertShortlistSubscriptionViewModel::letHerGoWhenSlow() {
    std::weak_ptr<JobAlertShortlistSubscriptionViewModel> weak = weak_from_this();
    return [weak] {
        // A slow signal that arrives after the write has ended finds isLoading false and changes
        // nothing.
        if (auto self = weak.lock(); self && self->isLoading.get()) self->mayLeaveWhileSaving.set(true);
    };
}

void JobAlertShortlistSubscriptionViewModel::handleTalentStatusResult(const TalentStatusResult& result, bool requested) {
    if (result.isFailure()) {
        // Back to where it was before the tap: the opposite of what the request carried.
        isShortlistOptin.set(!requested);
        // A school that locks shortlists gets its own warning and a screen event, since trying
        // again would not help; other failures share the general technical banner. The switch is
        // back in its old position in both cases.
        if (result.error().kind() == SetTalentStatusError::Kind::shortlistDisabled) {
            errorBanner.set(lumaform::AlertBannerViewModel(localized("shortlist_locked_by_uni_error_description"), lumaform::AlertBannerType::warning));
            shortlist_detail::track(TrackingEvent::screenViewed("shortlist_locked_by_uni", std::nullopt, std::nullopt));
        } else {
            errorBanner.set(technicalErrorBanner());
        }
    } else if (result.value().isShortlistOptin && !shortlist_detail::congratulationWasShown()) {
        // This rests on what the server answered, not on what was asked. A successful opt-out, or
        // an opt-in after the congratulation was already shown, passes by and just ends the hold.
        navigationSubject.send(Navigation::shortlistEnabled());
        shortlist_detail::reportShortlistable();
    }
    isLoading.set(false);
    mayLeaveWhileSaving.set(false);
}

void JobAlertShortlistSubscriptionViewModel::didChangeJobalertSubscription(bool isOn) {
    // There is no profile check here, unlike the shortlist switch: the request carries the new
    // value alone and needs nothing from the profile.
    holdWhileSaving();
    shortlist_detail::track(TrackingEvent::jobAlertSubscription(isOn, TrackingEvent::JobAlertSubscriptionSource::searchCriteria));
    isJobalertSubscribed.set(isOn);
    std::weak_ptr<JobAlertShortlistSubscriptionViewModel> weak = weak_from_this();
    shortlist_detail::sendJobsNewsletter(
        isOn,
        [weak, isOn](const ProfileResult& result) {
            if (auto self = weak.lock()) self->handleJobalertResult(result, isOn);
        },
        WritesOnTheirWay::Telling::byScreen("refused_job_alerts_message", "JobAlertShortlistSubscriptionViewModel",
                                            "Job alerts", weak),
        letHerGoWhenSlow());
}

void JobAlertShortlistSubscriptionViewModel::handleJobalertResult(const ProfileResult& result, bool requested) {
    // No try was answered: the registry tells her it may not have been saved, and the switch keeps
    // what she asked, which the server may hold.
    if (result.isFailure() && !result.error().isUnknownOutcome()) {
        // If she switched on and the server refused, requested is true and the switch goes back to
        // off, with the banner. If the outcome is unknown, it stays on and no banner is set here.
        isJobalertSubscribed.set(!requested);
        errorBanner.set(technicalErrorBanner());
    }
    // Reached on success, refusal and unknown outcome alike, because the switches stay disabled
    // for as long as isLoading is true.
    isLoading.set(false);
    mayLeaveWhileSaving.set(false);
}

void JobAlertShortlistSubscriptionViewModel::confirm() {
    // The profile is read again now, since an item may have been added after the step opened. A
    // switch that is on with, say, no spoken language leads to the onboarding; the same switch
    // with a complete profile, or one that is off, ends the flow. Nothing is sent from here, as
    // each switch has already sent its own change.
    if (isIncomplete(signedInProfile()) && isShortlistOptin.get()) {
        navigationSubject.send(Navigation::shortlistOnboarding());
    } else {
        navigationSubject.send(Navigation::finish());
    }
}

}  // namespace kestrova
