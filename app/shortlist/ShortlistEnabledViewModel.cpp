/*
 * Holds the state of the shortlist-enabled screen and carries a push permission request from the
 * switch to the system's answer. The notification card has two separate subscriptions: one follows
 * the known status and picks the card, the other lives for a single request and handles its
 * outcome. The screen model creates the card models, offers the close signal and reports each view
 * with a completeness value. Results are received on the environment's scheduler before they touch
 * state.
 */
#include "app/shortlist/ShortlistEnabledViewModel.h"

#include "Analytics/TrackingEvent.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SignedInProfile.h"
#include "app/shortlist/ShortlistOptinSupport.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "platform/reactive/Empty.h"
#include "platform/reactive/Just.h"

namespace kestrova {

using PushStatus = NotificationSystem::AuthorizationStatus;


ShortlistEnabledNotificationCardViewModel::ShortlistEnabledNotificationCardViewModel(Token)
    : state(*this, std::nullopt), isPushEnabled(*this, false) {}

// A factory, because the subscription needs a weak pointer to the model, and none can be had while
// the constructor is still running.
std::shared_ptr<ShortlistEnabledNotificationCardViewModel> ShortlistEnabledNotificationCardViewModel::make() {
    auto model = std::make_shared<ShortlistEnabledNotificationCardViewModel>(Token{});
    const auto& environment = AppEnvironment::current();
    std::weak_ptr<ShortlistEnabledNotificationCardViewModel> weak = model;
    // The card follows every known status, one given in the system's settings later included.
    model->statusCancellable_ = environment.notification->authorizationStatus.receiveOn(environment.scheduler)
                                    .sink([weak](PushStatus status) {
                                        auto self = weak.lock();
                                        if (!self) return;
                                        // The other two statuses, refused and not yet asked, share
                                        // the disabled card, the only one with a switch title.
                                        if (status == PushStatus::authorized) {
                                            self->state.set(State{State::Kind::enabled, ShortlistEnabledCardViewModel::notificationActivated(),
                                                                  std::nullopt});
                                        } else {
                                            self->state.set(State{State::Kind::disabled,
                                                                  ShortlistEnabledCardViewModel::notificationNotActivated(),
                                                                  localized("shortlist_enabled_view_notification_not_activated_card_toggle_title")});
                                        }
                                    });
    return model;
}

void ShortlistEnabledNotificationCardViewModel::setPushEnabled(bool isEnabled) {
    // Stored before the request starts, so a refusal that sets the value to false comes later and
    // is not overwritten. Switching off ends here: it withdraws no permission.
    isPushEnabled.set(isEnabled);
    if (isEnabled) requestPushAuthorization();
}

void ShortlistEnabledNotificationCardViewModel::requestPushAuthorization() {
    const auto& environment = AppEnvironment::current();
    std::weak_ptr<ShortlistEnabledNotificationCardViewModel> weak = weak_from_this();
    const auto scheduler = environment.scheduler;
    // Reads the status afresh instead of relying on the card's state. A student never asked goes
    // from notDetermined through the system prompt to handleAuthorizationResult. The scheduler is
    // applied twice because the prompt's answer comes from a second publisher, which may deliver
    // elsewhere. Keeping the subscription in a member lets a new request take the place of the
    // former one.
    cancellable_ = environment.notification->getAuthorizationStatus()
                       .receiveOn(scheduler)
                       .flatMap([weak](PushStatus status) -> reactive::AnyPublisher<PushStatus, reactive::Never> {
                           auto self = weak.lock();
                           if (!self) return reactive::Empty<PushStatus, reactive::Never>();
                           return self->handleAuthorizationStatus(status);
                       })
                       .receiveOn(scheduler)
                       .sink([weak](PushStatus status) {
                           if (auto self = weak.lock()) self->handleAuthorizationResult(status);
                       });
}

// Decides whether there is anything to ask. Only notDetermined returns a publisher with an answer;
// the other cases return an empty one, so handleAuthorizationResult does not run and no approval
// event is tracked for them.
reactive::AnyPublisher<PushStatus, reactive::Never> ShortlistEnabledNotificationCardViewModel::handleAuthorizationStatus(PushStatus status) {
    const auto& environment = AppEnvironment::current();
    switch (status) {
        case PushStatus::notDetermined:
            // The system's answer is recorded by the notification system, which the card follows;
            // an error counts as a refusal.
            return environment.notification->requestAuthorization();
        case PushStatus::authorized:
            break;
        case PushStatus::unauthorized:
            // Once refused, the system does not prompt again, so only its settings can change the
            // status. The switch goes back to off meanwhile, and a permission given there reaches
            // the card through the status subscription.
            environment.application->openAppSettings();
            isPushEnabled.set(false);
            break;
    }
    return reactive::Empty<PushStatus, reactive::Never>();
}

// Runs only for an answer to the prompt, so each accepted or refused event stands for a choice
// just made.
void ShortlistEnabledNotificationCardViewModel::handleAuthorizationResult(PushStatus status) {
    switch (status) {
        case PushStatus::authorized: {
            shortlist_detail::track(TrackingEvent::notificationApproval(TrackingEvent::NotificationApprovalStatus::accepted));
            const auto& application = AppEnvironment::current().application;
            // The registration hook may be unset, so it is tested before the call.
            if (application->registerForRemoteNotification) application->registerForRemoteNotification();
            break;
        }
        case PushStatus::unauthorized:
            shortlist_detail::track(TrackingEvent::notificationApproval(TrackingEvent::NotificationApprovalStatus::refused));
            isPushEnabled.set(false);
            break;
        // No choice was made, so there is no event to track.
        case PushStatus::notDetermined:
            break;
    }
}

// The notification card comes from make() and not from its constructor, which would leave it
// without its status subscription.
ShortlistEnabledViewModel::ShortlistEnabledViewModel()
    : experienceCardViewModel(*this, std::make_shared<ShortlistEnabledExperienceCardViewModel>()),
      title(localized("shortlist_enabled_view_title")),
      visibilityCardViewModel(ShortlistEnabledCardViewModel::visibility()),
      interestedOnJobCardViewModel(ShortlistEnabledCardViewModel::interestedOnJob()),
      notificationCardViewModel(ShortlistEnabledNotificationCardViewModel::make()),
      didClose(didCloseSubject.eraseToAnyPublisher()) {}

void ShortlistEnabledViewModel::trackScreenView() {
    const auto& environment = AppEnvironment::current();
    auto hasExperience = signedInProfiles().removeDuplicates().map(
        [](const UserProfile& profile) { return !profile.experiences.empty(); });
    auto isAuthorized = environment.notification->getAuthorizationStatus().map(
        [](PushStatus status) { return status == PushStatus::authorized; });
    // combineLatest waits for both facts, so nothing is tracked before a profile and a status are
    // known. The next appearance replaces this subscription.
    trackingCancellable_ = hasExperience.combineLatest(isAuthorized)
                               .receiveOn(environment.scheduler)
                               .sink([](const std::tuple<bool, bool>& facts) {
                                   // Both facts are required: an experience without push
                                   // permission is tracked as missing_info, and so is the reverse.
                                   const bool complete = std::get<0>(facts) && std::get<1>(facts);
                                   shortlist_detail::track(
                                       TrackingEvent::screenViewed("became_shortlistable", complete ? "complete" : "missing_info", std::nullopt));
                               });
}

}  // namespace kestrova
