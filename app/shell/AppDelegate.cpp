/*
 * Hands the system's application callbacks to the clients held in AppEnvironment: launch starts
 * monitoring and reachability, opened links go to attribution, and silent notifications go to
 * messaging once their payload is flattened. A push token is shared out between the notification
 * system, messaging and attribution. Termination depends on its order: refusals are counted first,
 * then open background tasks are waited for, then unanswered writes are kept, and the end is
 * announced last.
 */
#include "app/shell/AppDelegate.h"

#include <cstdio>
#include <string>
#include <variant>

#include "app/core/AppEnvironment.h"
#include "app/core/NotificationSystem.h"
#include "app/shell/CarriedWrites.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/ReachabilityMonitor/ReachabilityMonitor.h"
#include "monitoring/Monitoring.h"
#include "monitoring/attribution/AttributionClient.h"
#include "monitoring/messaging/MessagingClient.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/logging/Labelled.h"

namespace kestrova {

namespace {

// The messaging layer reads top-level values only; a nested array or dictionary keeps its key with
// its serialized form, so that the payload's owner is still recognised by its keys.
foundation::NotificationUserInfo notificationUserInfo(const ui::RemoteNotificationUserInfo& userInfo) {
    foundation::NotificationUserInfo out;
    for (const auto& [key, value] : userInfo) {
        std::visit(
            [&, &key = key](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // An array passes as a list only if every element is a string: ["a", "b"] stays
                // two texts, while ["a", 3] is serialized whole. An empty array becomes an empty
                // list.
                if constexpr (std::is_same_v<T, foundation::PropertyListArray>) {
                    std::vector<std::string> texts;
                    for (const auto& element : v) {
                        const auto* text = element.template get<std::string>();
                        if (!text) {
                            out[key] = value.serialized();
                            // Leaves the visitor only, dropping the texts gathered so far; the
                            // outer loop goes on with the next key.
                            return;
                        }
                        texts.push_back(*text);
                    }
                    out[key] = std::move(texts);
                } else if constexpr (std::is_same_v<T, foundation::PropertyListDictionary>) {
                    out[key] = value.serialized();
                } else {
                    // The remaining alternatives are copied unchanged, so a new one in the
                    // property list type must be assignable to the output's value type or this
                    // line stops compiling.
                    out[key] = v;
                }
            },
            value.storage());
    }
    return out;
}

// There is no default label, so a compiler can warn when an enumerator is added; until it is
// mapped, it reports noData through the final return.
ui::UIBackgroundFetchResult fetchResult(BackgroundFetchResult result) {
    switch (result) {
        case BackgroundFetchResult::newData: return ui::UIBackgroundFetchResult::newData;
        case BackgroundFetchResult::failed: return ui::UIBackgroundFetchResult::failed;
        case BackgroundFetchResult::noData: break;
    }
    return ui::UIBackgroundFetchResult::noData;
}

}  // namespace

// Writes each byte as two lowercase hexadecimal digits, in order: the bytes 10 and 255 give
// "0aff". The zero padding keeps the text at twice the byte count; empty data gives an empty text.
std::string AppDelegate::pushTokenText(const foundation::Data& deviceToken) {
    std::string text;
    text.reserve(deviceToken.size() * 2);
    for (const auto byte : deviceToken.bytes()) {
        // Two digits and the terminating null that snprintf writes.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(byte));
        text += digits;
    }
    return text;
}

bool AppDelegate::applicationDidFinishLaunching(ui::UIApplication&, const ui::LaunchOptions&) {
    // The first read builds the environment, before any scene exists.
    auto& environment = AppEnvironment::current();
    // The stored count includes the launch under way: 4 becomes 5 here, before monitoring and
    // reachability start.
    const auto launches = environment.userDefaults->getInt(KeyValueStorage::Key::appLaunchCount);
    environment.userDefaults->setInt(launches + 1, KeyValueStorage::Key::appLaunchCount);
    environment.monitoring->start();
    environment.reachability->start();
    return true;
}

// Every session gets the same configuration name; only the role comes from the session.
ui::UISceneConfiguration AppDelegate::configurationForConnecting(ui::UIApplication&,
                                                                 const ui::UISceneSession& session) {
    return {kSceneConfigurationName, session.role};
}

// Reports the link as handled whatever the attribution client makes of it.
bool AppDelegate::applicationOpenURL(ui::UIApplication&, const foundation::URL& url) {
    AppEnvironment::current().attributionClient->appWillOpen(url);
    return true;
}

// Only a browsing activity that carries a page address reaches attribution; any other is still
// reported as handled.
bool AppDelegate::applicationContinueUserActivity(ui::UIApplication&, const ui::NSUserActivity& activity) {
    if (activity.activityType == ui::NSUserActivityTypeBrowsingWeb && activity.webpageURL) {
        AppEnvironment::current().attributionClient->appWillOpen(*activity.webpageURL);
    }
    return true;
}

// Messaging takes the raw bytes, while the notification system and attribution take the
// hexadecimal text, converted once so both hold the same value.
void AppDelegate::applicationDidRegisterForRemoteNotifications(ui::UIApplication&,
                                                               const foundation::Data& deviceToken) {
    auto& environment = AppEnvironment::current();
    const std::string pushToken = pushTokenText(deviceToken);
    environment.notification->savePushToken(pushToken);
    environment.messagingClient->registerDeviceToken(deviceToken.bytes());
    environment.attributionClient->setPushToken(pushToken);
}

// The log entry depends on the logger's level, but the error is reported to monitoring either way.
void AppDelegate::applicationDidFailToRegisterForRemoteNotifications(ui::UIApplication&,
                                                                     const foundation::NSError& error) {
    const auto& monitoring = *AppEnvironment::current().monitoring;
    if (monitoring.logger.isEnabled(logging::Level::error)) {
        logging::labelled(monitoring.logger, "AppDelegate")
            .error("fail to register for remote notifaction", {{"error", std::string(error.what())}});
    }
    monitoring.notifyError(error);
}

// The completion has two exclusive paths: a client that takes the notification answers through the
// callback, and one that declines leaves the answer to the last line. This relies on a declining
// client never calling the callback, or the completion would run twice. An empty completion is
// tolerated on both paths.
void AppDelegate::applicationDidReceiveRemoteNotification(ui::UIApplication&,
                                                          const ui::RemoteNotificationUserInfo& userInfo,
                                                          std::function<void(ui::UIBackgroundFetchResult)> completion) {
    const bool taken = AppEnvironment::current().messagingClient->didReceiveSilentNotification(
        notificationUserInfo(userInfo), [completion](BackgroundFetchResult result) {
            if (completion) completion(fetchResult(result));
        });
    if (!taken && completion) completion(ui::UIBackgroundFetchResult::noData);
}

void AppDelegate::applicationWillTerminate(ui::UIApplication&) {
    // A refusal that lands while the program waits for her writes is told at the next launch.
    countRefusalsUntilTheEnd();
    // Blocks until the tasks have ended or the wait runs out. Running out only leaves a warning
    // with the number still open; the steps below run in both cases.
    if (!backgroundTasks->waitUntilEnded(BackgroundTasks::kTerminationWait)) {
        const auto& monitoring = *AppEnvironment::current().monitoring;
        if (monitoring.logger.isEnabled(logging::Level::warning)) {
            logging::labelled(monitoring.logger, "AppDelegate")
                .warning("background tasks still open at termination",
                         {{"count", std::to_string(backgroundTasks->openCount())}});
        }
    }
    // Whoever is signed in, and whether or not a main flow is left: a logout whose wait ran out and
    // the writes made signed out leave answers to come that only the next launch can tell.
    keepUnansweredForNextLaunch();
    // Posted last, so observers of the program's end run after the unanswered writes have been
    // kept.
    foundation::NotificationCenter::defaultCenter().post(programWillEndNotification);
}

}  // namespace kestrova
