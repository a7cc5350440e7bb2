#pragma once
// The app's only access to the customer-messaging SDK: push token, user identity and the two
// notification entry points, over one SDK instance shared by every copy of the record.
// Thread: any; the SDK keeps what it is told under its own lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "monitoring/messaging/MessagingSdk.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct MessagingClient {
    enum class Environment { staging, production };

    std::function<void(const std::vector<std::uint8_t>& deviceToken)> registerDeviceToken;
    std::function<void(const foundation::UUID& userId)> changeUser;
    std::function<void(const NotificationResponse& response)> didReceiveNotification;
    std::function<bool(const foundation::NotificationUserInfo& payload,
                       std::function<void(BackgroundFetchResult)> completion)>
        didReceiveSilentNotification;

    // The API key per environment and the endpoint come from the deployment settings.
    static MessagingClient live(Environment environment);
    // The same over a given SDK instance (tests read what it was told).
    static MessagingClient live(std::shared_ptr<MessagingSdk> sdk);
    static MessagingSdk::Configuration configuration(Environment environment);
    static MessagingClient mock(std::function<void(const foundation::UUID&)> changeUser);
};

}  // namespace kestrova
