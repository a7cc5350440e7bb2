/*
 * Exposes a messaging SDK object as a record of std::function members. live() for an environment
 * builds the SDK from deployment settings and passes it to the other overload, whose closures
 * share ownership of it. mock() needs no SDK and lets the caller supply only changeUser.
 */
#include "monitoring/messaging/MessagingClient.h"
#include "platform/foundation/TextCase.h"

#include <algorithm>
#include <cctype>

#include "clients/Configuration/DeploymentSettings.h"

namespace kestrova {

// Only the API key depends on the environment; the endpoint setting is shared by both.
MessagingSdk::Configuration MessagingClient::configuration(Environment environment) {
    const auto& settings = DeploymentSettings::shared();
    return {settings.text(environment == Environment::production ? "messaging.production.apiKey"
                                                                 : "messaging.staging.apiKey"),
            settings.text("messaging.endpoint")};
}

MessagingClient MessagingClient::live(Environment environment) {
    return live(std::make_shared<MessagingSdk>(configuration(environment)));
}

MessagingClient MessagingClient::live(std::shared_ptr<MessagingSdk> sdk) {
    MessagingClient client;
    client.registerDeviceToken = [sdk](const std::vector<std::uint8_t>& token) { sdk->registerPushToken(token); };
    client.changeUser = [sdk](const foundation::UUID& userId) {
        // The id is sent in lower case, so one starting "AB12" goes out as "ab12". Dropping the
        // conversion could give the same user a different id string.
        sdk->changeUser(foundation::lowercased(userId.uuidString()));
    };
    client.didReceiveNotification = [sdk](const NotificationResponse& response) {
        (void)sdk->handleNotificationResponse(response);  // whether it was its own does not matter here
    };
    client.didReceiveSilentNotification = [sdk](const foundation::NotificationUserInfo& payload,
                                                std::function<void(BackgroundFetchResult)> completion) {
        // The completion is handed to the SDK and not called here; the returned bool is the SDK's
        // own answer.
        return sdk->handleBackgroundNotification(payload, completion);
    };
    return client;
}

MessagingClient MessagingClient::mock(std::function<void(const foundation::UUID&)> changeUser) {
    MessagingClient client;
    client.registerDeviceToken = [](const std::vector<std::uint8_t>&) {};
    client.changeUser = std::move(changeUser);
    client.didReceiveNotification = [](const NotificationResponse&) {};
    // Answers false and never calls the completion, so a test must not wait for it.
    client.didReceiveSilentNotification = [](const foundation::NotificationUserInfo&,
                                             std::function<void(BackgroundFetchResult)>) { return false; };
    return client;
}

}  // namespace kestrova
