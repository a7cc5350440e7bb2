/*
 * Records what the app tells the messaging SDK in one State, which state() hands back as a copy.
 * Each call that changes it holds mutex_ while doing so. Tokens and user ids are appended, so
 * repeated ones stay in the list in the order they came. Notifications go through isOwn() first,
 * and a foreign one leaves the record as it was.
 */
#include "monitoring/messaging/MessagingSdk.h"

namespace kestrova {

MessagingSdk::MessagingSdk(Configuration configuration) { state_.configuration = std::move(configuration); }

void MessagingSdk::registerPushToken(std::vector<std::uint8_t> token) {
    std::lock_guard lock(mutex_);
    state_.pushTokens.push_back(std::move(token));
}

void MessagingSdk::changeUser(std::string externalId) {
    std::lock_guard lock(mutex_);
    state_.externalUserIds.push_back(std::move(externalId));
}

bool MessagingSdk::isOwn(const foundation::NotificationUserInfo& payload) { return payload.contains(payloadMarker); }

bool MessagingSdk::handleNotificationResponse(const NotificationResponse& response) {
    if (!isOwn(response.userInfo)) return false;
    std::lock_guard lock(mutex_);
    state_.handledResponses.push_back(response);
    return true;
}

bool MessagingSdk::handleBackgroundNotification(const foundation::NotificationUserInfo& payload,
                                                const std::function<void(BackgroundFetchResult)>& completion) {
    if (!isOwn(payload)) return false;
    {
        // The lock ends with this block, before the completion runs: a completion that calls
        // state() would otherwise block on a mutex its own thread holds.
        std::lock_guard lock(mutex_);
        ++state_.handledBackgroundNotifications;
    }
    // Nothing to fetch on this platform.
    if (completion) completion(BackgroundFetchResult::noData);
    return true;
}

MessagingSdk::State MessagingSdk::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

}  // namespace kestrova
