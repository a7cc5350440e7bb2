/*
 * Fixes the prompt's texts at construction and turns the person's choice into a tracking event.
 * Skipping reports pending at once; authorizing reports accepted or refused later, when the answer
 * comes through a subscription the model owns.
 */
#include "app/core/NotificationAuthorizationViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/NotificationSystem.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

namespace {

void track(TrackingEvent::NotificationApprovalStatus status) {
    AppEnvironment::current().analytics->track(TrackingEvent::notificationApproval(status));
}

}  // namespace

NotificationAuthorizationViewModel::NotificationAuthorizationViewModel()
    : title(localized("enable_notification_view_title")),
      body{localized("enable_notification_view_subtitle_one"), localized("enable_notification_view_subtitle_two"),
           localized("enable_notification_view_subtitle_three")},
      skipButtonTitle(localized("skip_navigation_button_title")),
      authorizationButtonTitle(localized("enable_notification_view_button_title")) {}

void NotificationAuthorizationViewModel::authorize(std::function<void()> completion) {
    // Set on the tap, before the system has replied, so a prompt taken down while the permission
    // dialog is open still counts as answered.
    answered_ = true;
    const auto& env = AppEnvironment::current();
    // The closure captures the completion but not the model; the stored subscription is what ties
    // the answer to the model's lifetime.
    env.notification->requestAuthorization()
        .receiveOn(env.scheduler)
        .sink([completion](NotificationSystem::AuthorizationStatus status) {
            if (status == NotificationSystem::AuthorizationStatus::authorized) {
                track(TrackingEvent::NotificationApprovalStatus::accepted);
                const auto& application = AppEnvironment::current().application;
                // The registration hook may be unset, so it is tested before the call. It runs
                // before the completion, which may dismiss the screen.
                if (application->registerForRemoteNotification) application->registerForRemoteNotification();
            } else {
                track(TrackingEvent::NotificationApprovalStatus::refused);
            }
            if (completion) completion();
        })
        .store(cancellables);
}

void NotificationAuthorizationViewModel::skip() {
    answered_ = true;
    track(TrackingEvent::NotificationApprovalStatus::pending);
}

}  // namespace kestrova
