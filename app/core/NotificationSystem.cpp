/*
 * Connects the system's notification centre with the app: permission, push token and opened
 * notifications. The live client wraps the centre's callbacks in futures, and NotificationSystem
 * maps their answers to its own status. Both permission calls pass through feedingStatus, which
 * copies each answer into the subject behind authorizationStatus, so observers learn of it as well
 * as the caller. An opened notification goes first to the messaging client and then to
 * handleNotification, which tracks it and hands its address to the router.
 */
#include "app/core/NotificationSystem.h"

#include <utility>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "NavigationRouter/NavigationRouter.h"
#include "NetworkKit/ConfigService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/ShellLog.h"
#include "clients/BundleClient/BundleClient.h"
#include "monitoring/messaging/MessagingClient.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/foundation/URL.h"
#include "platform/notifications/UNUserNotificationCenter.h"
#include "platform/reactive/Future.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/Result.h"
#include "services/Services/Services.h"

namespace kestrova {

using PushStatus = NotificationSystem::AuthorizationStatus;

namespace {

using notifications::UNAuthorizationOptions;
using notifications::UNAuthorizationStatus;

// Null means either that the key is missing or that its value is not a string; callers treat both
// alike. The pointer leads into the dictionary, so it must not outlive it.
const std::string* stringValue(const foundation::PropertyListDictionary& content, std::string_view key) {
    const auto it = content.find(key);
    return it == content.end() ? nullptr : it->second.get<std::string>();
}

std::optional<std::string> optionalString(const foundation::PropertyListDictionary& content, std::string_view key) {
    const auto* value = stringValue(content, key);
    return value ? std::optional(*value) : std::nullopt;
}

// The messaging SDK reads the scalar entries of the payload (its marker among them); nested
// dictionaries and mixed lists have no form there and are left out.
foundation::NotificationUserInfo messagingUserInfo(const foundation::PropertyListDictionary& payload) {
    foundation::NotificationUserInfo info;
    for (const auto& [key, value] : payload) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The type is tested at compile time for each alternative the value can hold. One
                // that matches neither branch, such as a nested dictionary, adds nothing to the
                // result.
                if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> ||
                              std::is_same_v<T, double> || std::is_same_v<T, std::string> ||
                              std::is_same_v<T, foundation::Data> || std::is_same_v<T, foundation::Date>) {
                    info.emplace(key, v);
                } else if constexpr (std::is_same_v<T, foundation::PropertyListArray>) {
                    std::vector<std::string> texts;
                    for (const auto& element : v) {
                        const auto* text = element.template get<std::string>();
                        // This return leaves only the visitor for the current entry, so one
                        // element that is not a string drops its whole list while the loop goes on
                        // to the next key. A list of "a" and "b" is kept as two texts, "a" and 1
                        // is dropped, and an empty list is kept as an empty vector.
                        if (!text) return;
                        texts.push_back(*text);
                    }
                    info.emplace(key, std::move(texts));
                }
            },
            value.storage());
    }
    return info;
}

// The payload's keys, for the log of an unreadable notification: its values can carry personal
// data, and logs are uploaded.
logging::MetadataValue payloadKeys(const foundation::PropertyListDictionary& content) {
    logging::MetadataValue::List keys;
    for (const auto& entry : content) keys.emplace_back(entry.first);
    return keys;
}

}  // namespace

UserNotificationCenter UserNotificationCenter::live() {
    UserNotificationCenter center;
    center.getNotificationAuthorizationStatus = [] {
        // The promise is copied into the system's callback because the answer can arrive after the
        // future's own closure has returned.
        return reactive::Future<UNAuthorizationStatus>([](auto promise) {
                   notifications::UNUserNotificationCenter::current().getNotificationSettings(
                       [promise](notifications::UNNotificationSettings settings) {
                           promise(reactive::success(settings.authorizationStatus));
                       });
               })
            .eraseToAnyPublisher();
    };
    center.requestAuthorization = [](UNAuthorizationOptions options) {
        return reactive::Future<bool, foundation::NSError>([options](auto promise) {
                   notifications::UNUserNotificationCenter::current().requestAuthorization(
                       options, [promise](bool granted, std::optional<foundation::NSError> error) {
                           // The error is looked at before the flag, so a reply carrying both
                           // counts as a failure whatever the flag says.
                           if (error) {
                               promise(reactive::failure(*error));
                           } else {
                               promise(reactive::success(granted));
                           }
                       });
               })
            .eraseToAnyPublisher();
    };
    return center;
}

NotificationSystem::NotificationSystem(UserNotificationCenter notificationCenter)
    : notificationCenter(std::move(notificationCenter)), authorizationStatusSubject(std::nullopt) {
    // The subject starts with nullopt, meaning nothing has been asked yet, and compactMap keeps
    // that from observers. Repeats are dropped as well: nullopt, authorized, authorized,
    // unauthorized reaches an observer as authorized, unauthorized.
    authorizationStatus = authorizationStatusSubject
                              .compactMap([](const std::optional<PushStatus>& status) { return status; })
                              .removeDuplicates();
}

PushStatus NotificationSystem::mapSystemStatus(UNAuthorizationStatus status) {
    switch (status) {
        case UNAuthorizationStatus::denied:
            return PushStatus::unauthorized;
        case UNAuthorizationStatus::authorized:
            return PushStatus::authorized;
        // Provisional and ephemeral permission are reported as notDetermined, so observers cannot
        // tell them from a person who was never asked. The return after the switch also covers a
        // value outside the listed ones.
        case UNAuthorizationStatus::notDetermined:
        case UNAuthorizationStatus::provisional:
        case UNAuthorizationStatus::ephemeral:
            break;
    }
    return PushStatus::notDetermined;
}

reactive::AnyPublisher<PushStatus, reactive::Never> NotificationSystem::feedingStatus(
    reactive::AnyPublisher<PushStatus, reactive::Never> answers) {
    // The handler holds the system weakly: an answer that arrives after the system is gone still
    // reaches the caller and merely skips the subject. The object has to be owned by a shared_ptr,
    // since otherwise the weak pointer is empty and the subject is never fed.
    std::weak_ptr<NotificationSystem> weak = weak_from_this();
    reactive::EventHandlers<PushStatus, reactive::Never> handlers;
    handlers.receiveOutput = [weak](const PushStatus& status) {
        if (auto self = weak.lock()) self->authorizationStatusSubject.send(status);
    };
    return answers.handleEvents(std::move(handlers));
}

reactive::AnyPublisher<PushStatus, reactive::Never> NotificationSystem::getAuthorizationStatus() {
    // This only reads the present setting and shows no dialog; requestAuthorization is the call
    // that can prompt.
    auto answers = notificationCenter.getNotificationAuthorizationStatus().map(
        [](UNAuthorizationStatus status) { return mapSystemStatus(status); });
    return feedingStatus(std::move(answers));
}

reactive::AnyPublisher<PushStatus, reactive::Never> NotificationSystem::requestAuthorization() {
    const UNAuthorizationOptions options{UNAuthorizationOptions::badge | UNAuthorizationOptions::sound |
                                         UNAuthorizationOptions::alert};
    // A failed request is treated as a refusal. Replacing the error also gives the stream the
    // Never failure type that feedingStatus takes, so subscribers need no error path.
    auto answers = notificationCenter.requestAuthorization(options)
                       .map([](bool granted) { return granted ? PushStatus::authorized : PushStatus::unauthorized; })
                       .replaceError(PushStatus::unauthorized);
    return feedingStatus(std::move(answers));
}

void NotificationSystem::savePushToken(const std::string& pushToken) {
    const auto& env = AppEnvironment::current();
    const SavePushTokenForm form(env.bundle->shortVersionString(), pushToken);
    using Outcome = reactive::Result<reactive::Unit, SavePushTokenError>;
    // There is a single slot for the request, so saving another token replaces the subscription of
    // the one before. Keeping the handle in the member is also what lets the request outlast this
    // function.
    requestCancellable =
        env.services->config.savePushToken(form)
            .map([](reactive::Unit) { return Outcome::success(reactive::Unit{}); })
            .catchError([](SavePushTokenError error) {
                // The error becomes an ordinary value, so the stream itself cannot fail and the
                // one closure below sees both outcomes.
                return reactive::Just<Outcome>(Outcome::failure(error)).eraseToAnyPublisher();
            })
            .receiveOn(env.scheduler)
            .sink([](const Outcome& outcome) {
                if (outcome.isSuccess()) return;
                // Never the token itself: logs are uploaded.
                if (auto logger = shell_detail::labelledLogger("NotificationSystem")) logger->warning("fail to save token");
            });
}

void NotificationSystem::handleNotification(const foundation::PropertyListDictionary& content) {
    // Each step depends on the one before, so the single test of url covers a missing click
    // action, a missing type and an address that does not parse. With a click action but no
    // notification type, for example, type is null, url stays empty and the payload is logged as
    // unreadable. Past that test both pointers are known to be set.
    const auto* clickAction = stringValue(content, "click-action");
    const auto* type = clickAction ? stringValue(content, "notification-type") : nullptr;
    const auto url = type ? foundation::URL::fromString(*clickAction) : std::nullopt;
    if (!url) {
        if (auto logger = shell_detail::labelledLogger("NotificationSystem")) {
            logger->error("Unable to retreive push notification data", {{"parameters", payloadKeys(content)}});
        }
        return;
    }
    // A missing id is replaced by a fixed placeholder and does not stop the notification from
    // opening. The campaign values have no placeholder and stay absent.
    const auto id = optionalString(content, "notification-id").value_or(kUnknownNotificationId);
    const auto& env = AppEnvironment::current();
    env.analytics->track(TrackingEvent::notificationOpened(
        *type, id, optionalString(content, "utm_source"), optionalString(content, "utm_medium"),
        optionalString(content, "utm_content"), optionalString(content, "utm_campaign")));
    // Routing comes last, so the opening is tracked before the router acts on the address.
    env.router->handle(*url);
}

void NotificationSystem::userNotificationCenterWillPresent(
    notifications::UNUserNotificationCenter&, const notifications::UNNotification&,
    std::function<void(notifications::UNNotificationPresentationOptions)> completion) {
    using Options = notifications::UNNotificationPresentationOptions;
    // A notification that arrives while the app is in front is shown as a banner and kept in the
    // list; sound and badge are not asked for.
    completion(Options{Options::list | Options::banner});
}

void NotificationSystem::userNotificationCenterDidReceive(notifications::UNUserNotificationCenter&,
                                                          const notifications::UNNotificationResponse& response,
                                                          std::function<void()> completion) {
    const auto& content = response.notification.request.content.userInfo;
    // The hook is optional. It receives the action and the reduced payload whether or not
    // handleNotification can read the notification afterwards.
    if (const auto& messaging = AppEnvironment::current().messagingClient; messaging->didReceiveNotification) {
        messaging->didReceiveNotification(NotificationResponse{response.actionIdentifier, messagingUserInfo(content)});
    }
    handleNotification(content);
    // The system waits for this call to learn that the response has been handled. An unreadable
    // payload gets here too, because handleNotification returns early only from itself.
    completion();
}

}  // namespace kestrova
