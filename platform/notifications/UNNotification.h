#pragma once
// The value types of the user-notification service: authorisation options and status, the
// settings the system reports, a notification's content, request and the person's response,
// and the delegate that the app installs on the notification centre.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/PropertyList.h"

namespace notifications {

class UNUserNotificationCenter;

// What the app asks to be allowed to do; raw values as the system numbers them.
struct UNAuthorizationOptions {
    std::uint32_t rawValue = 0;
    static constexpr std::uint32_t badge = 1 << 0;
    static constexpr std::uint32_t sound = 1 << 1;
    static constexpr std::uint32_t alert = 1 << 2;
    static constexpr std::uint32_t carPlay = 1 << 3;
    static constexpr std::uint32_t criticalAlert = 1 << 4;
    static constexpr std::uint32_t providesAppNotificationSettings = 1 << 5;
    static constexpr std::uint32_t provisional = 1 << 6;
    bool contains(std::uint32_t option) const { return (rawValue & option) == option; }
    bool operator==(const UNAuthorizationOptions&) const = default;
};

enum class UNAuthorizationStatus : int { notDetermined = 0, denied = 1, authorized = 2, provisional = 3, ephemeral = 4 };
// "notDetermined", "denied", ...; nothing for a name that is not a status.
std::string toString(UNAuthorizationStatus status);
std::optional<UNAuthorizationStatus> authorizationStatusNamed(const std::string& name);

// How a notification that arrives in the foreground is shown; raw values as the system numbers them.
struct UNNotificationPresentationOptions {
    std::uint32_t rawValue = 0;
    static constexpr std::uint32_t badge = 1 << 0;
    static constexpr std::uint32_t sound = 1 << 1;
    static constexpr std::uint32_t alert = 1 << 2;
    static constexpr std::uint32_t list = 1 << 3;
    static constexpr std::uint32_t banner = 1 << 4;
    bool contains(std::uint32_t option) const { return (rawValue & option) == option; }
    // Shown at all: as a banner (or the older alert) or kept in the notification list.
    bool isShown() const { return (rawValue & (alert | list | banner)) != 0; }
    bool operator==(const UNNotificationPresentationOptions&) const = default;
};

enum class UNNotificationSetting { notSupported, disabled, enabled };

struct UNNotificationSettings {
    UNAuthorizationStatus authorizationStatus = UNAuthorizationStatus::notDetermined;
    UNNotificationSetting alertSetting = UNNotificationSetting::disabled;
    UNNotificationSetting badgeSetting = UNNotificationSetting::disabled;
    UNNotificationSetting soundSetting = UNNotificationSetting::disabled;
};

struct UNNotificationContent {
    std::string title;
    std::string subtitle;
    std::string body;
    std::optional<std::int64_t> badge;
    std::optional<std::string> sound;
    // The whole payload with its property-list types (numbers stay numbers).
    foundation::PropertyListDictionary userInfo;
};

struct UNNotificationRequest {
    std::string identifier;
    UNNotificationContent content;
};

struct UNNotification {
    foundation::Date date;
    UNNotificationRequest request;
};

inline const std::string UNNotificationDefaultActionIdentifier = "UNNotificationDefaultActionIdentifier";
inline const std::string UNNotificationDismissActionIdentifier = "UNNotificationDismissActionIdentifier";

struct UNNotificationResponse {
    UNNotification notification;
    std::string actionIdentifier = UNNotificationDefaultActionIdentifier;
};

// Told on the main queue. Each completion must be called once; the defaults call it at once
// (a notification then stays hidden in the foreground, as without a delegate).
class UNUserNotificationCenterDelegate {
public:
    virtual ~UNUserNotificationCenterDelegate() = default;
    virtual void userNotificationCenterWillPresent(UNUserNotificationCenter&, const UNNotification&,
                                                   std::function<void(UNNotificationPresentationOptions)> completion) {
        completion({});
    }
    virtual void userNotificationCenterDidReceive(UNUserNotificationCenter&, const UNNotificationResponse&,
                                                  std::function<void()> completion) {
        completion();
    }
};

}  // namespace notifications
