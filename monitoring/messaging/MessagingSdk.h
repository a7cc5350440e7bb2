#pragma once
// The customer-messaging SDK of this desktop build. There is no push service to register with,
// so it keeps what it is told where tests and diagnostics can read it, and recognises its own
// notifications by the payload marker key `payloadMarker`; anything else is "not mine".
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Notification.h"

namespace kestrova {

// What the app must do after a background notification.
enum class BackgroundFetchResult { newData, noData, failed };

// The user's response to a shown notification.
struct NotificationResponse {
    std::string actionIdentifier;
    foundation::NotificationUserInfo userInfo;
};

class MessagingSdk {
public:
    static constexpr const char* payloadMarker = "kestrova_messaging";

    struct Configuration {
        std::string apiKey;
        std::string endpoint;
    };
    struct State {
        Configuration configuration;
        std::vector<std::vector<std::uint8_t>> pushTokens;
        std::vector<std::string> externalUserIds;
        std::vector<NotificationResponse> handledResponses;
        std::size_t handledBackgroundNotifications = 0;
    };

    explicit MessagingSdk(Configuration configuration);

    void registerPushToken(std::vector<std::uint8_t> token);
    void changeUser(std::string externalId);
    // True when the response is to one of its own notifications.
    bool handleNotificationResponse(const NotificationResponse& response);
    // When the payload is its own, it completes the fetch itself and answers true; otherwise it
    // leaves the completion alone and answers false.
    bool handleBackgroundNotification(const foundation::NotificationUserInfo& payload,
                                      const std::function<void(BackgroundFetchResult)>& completion);

    State state() const;

    static bool isOwn(const foundation::NotificationUserInfo& payload);

private:
    mutable std::mutex mutex_;
    State state_;
};

}  // namespace kestrova
