#pragma once
// The app's one object for push notifications: it keeps the authorisation status as a
// publisher, asks for permission, saves the device's push token on the platform's servers, and,
// as the delegate of the user-notification centre, decides how a notification shows in the
// foreground and what a tap on one does. It reaches the notification centre only through the
// `UserNotificationCenter` record, so tests give it fixed answers.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/PropertyList.h"
#include "platform/notifications/UNNotification.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/Never.h"

namespace kestrova {

// The two calls made to the system's notification centre.
struct UserNotificationCenter {
    // One answer, never failing.
    std::function<reactive::AnyPublisher<notifications::UNAuthorizationStatus, reactive::Never>()>
        getNotificationAuthorizationStatus;
    // One answer (granted), or the system's error, which wins even when granted is also set.
    std::function<reactive::AnyPublisher<bool, foundation::NSError>(notifications::UNAuthorizationOptions)>
        requestAuthorization;

    // Over the process's centre; each call asks the system when it is made (not on subscription).
    static UserNotificationCenter live();
};

class NotificationSystem : public notifications::UNUserNotificationCenterDelegate,
                           public std::enable_shared_from_this<NotificationSystem> {
public:
    enum class AuthorizationStatus { notDetermined, authorized, unauthorized };

    // The id tracked for a notification that carries none.
    static constexpr const char* kUnknownNotificationId = "00000000-0000-0000-0000-000000000000";

    // Create it with std::make_shared: the status updates hold it weakly.
    explicit NotificationSystem(UserNotificationCenter notificationCenter);

    UserNotificationCenter notificationCenter;
    // The last known status at once (nothing while none is known), then only changes.
    reactive::AnyPublisher<AuthorizationStatus, reactive::Never> authorizationStatus;
    // The push-token save in progress; a new save replaces (cancels) it.
    reactive::AnyCancellable requestCancellable;

    // Asks the system now; every subscriber gets that one answer, which also feeds
    // `authorizationStatus` for each subscriber that receives it.
    reactive::AnyPublisher<AuthorizationStatus, reactive::Never> getAuthorizationStatus();
    // Asks for badge, sound and alert; the system prompts only while nothing is decided. A
    // failure reads as unauthorized. Registering for remote notifications is the caller's.
    reactive::AnyPublisher<AuthorizationStatus, reactive::Never> requestAuthorization();
    // Saves the device token (lower-case hexadecimal) with the app version; a failure is logged.
    void savePushToken(const std::string& pushToken);
    // A tap on a notification: tracked, then its click action goes to the router.
    void handleNotification(const foundation::PropertyListDictionary& content);

    // Foreground notifications show as a banner and stay in the list, silently.
    void userNotificationCenterWillPresent(
        notifications::UNUserNotificationCenter& center, const notifications::UNNotification& notification,
        std::function<void(notifications::UNNotificationPresentationOptions)> completion) override;
    void userNotificationCenterDidReceive(notifications::UNUserNotificationCenter& center,
                                          const notifications::UNNotificationResponse& response,
                                          std::function<void()> completion) override;

    static AuthorizationStatus mapSystemStatus(notifications::UNAuthorizationStatus status);

private:
    reactive::CurrentValueSubject<std::optional<AuthorizationStatus>> authorizationStatusSubject;
    reactive::AnyPublisher<AuthorizationStatus, reactive::Never> feedingStatus(
        reactive::AnyPublisher<AuthorizationStatus, reactive::Never> answers);
};

}  // namespace kestrova
