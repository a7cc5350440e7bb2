
/*
 * Calls MessagingClient and AttributionClient and reads from the SDK objects' state() what reached
 * them. A live client and its test share one SDK object, so the test can also act from the SDK's
 * side, by setting an authorization status or reporting an attribution. The mock and disabled
 * clients are built without an SDK object and are checked by their answers and callbacks alone.
 */
#include <gtest/gtest.h>

#include "clients/Configuration/DeploymentSettings.h"
#include "monitoring/attribution/AttributionClient.h"
#include "monitoring/messaging/MessagingClient.h"

#include "tests/monitoring/TextShape.h"

using namespace kestrova;


namespace {

// Contains capitals, so the test of the lower-case user id shows a real conversion.
foundation::UUID sampleUser() { return *foundation::UUID::fromString("7F3A9C21-0B4D-4E6F-9A8B-1C2D3E4F5A6B"); }

}  // namespace

TEST(MessagingClient, ConfiguresPerEnvironmentAndIdentifiesInLowerCase) {
    const auto production = MessagingClient::configuration(MessagingClient::Environment::production);
    const auto staging = MessagingClient::configuration(MessagingClient::Environment::staging);
    EXPECT_TRUE(matches(production.apiKey, 36, kLowerHex + "-"));
    EXPECT_TRUE(matches(staging.apiKey, 36, kLowerHex + "-"));
    EXPECT_NE(production.apiKey, staging.apiKey);
    EXPECT_EQ(production.endpoint, staging.endpoint);
    EXPECT_FALSE(production.endpoint.empty());

    auto sdk = std::make_shared<MessagingSdk>(staging);
    auto client = MessagingClient::live(sdk);
    client.changeUser(sampleUser());
    // The zero byte in the middle shows that the token is passed on as bytes with its full length,
    // not as text that would end there.
    client.registerDeviceToken({0xde, 0xad, 0x00, 0x01});
    const auto state = sdk->state();
    EXPECT_EQ(state.externalUserIds, std::vector<std::string>{"7f3a9c21-0b4d-4e6f-9a8b-1c2d3e4f5a6b"});
    EXPECT_EQ(state.pushTokens, (std::vector<std::vector<std::uint8_t>>{{0xde, 0xad, 0x00, 0x01}}));
    EXPECT_EQ(state.configuration.apiKey, staging.apiKey);
}

TEST(MessagingClient, OnlyItsOwnNotificationsAreTakenOver) {
    auto sdk = std::make_shared<MessagingSdk>(MessagingSdk::Configuration{"key", "host"});
    auto client = MessagingClient::live(sdk);
    std::vector<BackgroundFetchResult> completions;
    auto complete = [&](BackgroundFetchResult result) { completions.push_back(result); };

    // The marker key in the payload decides. Without it the client returns false and must not call
    // the completion, since the caller will; with it the client returns true and completes once
    // with `noData`.
    EXPECT_FALSE(client.didReceiveSilentNotification({{"aps", std::string("other")}}, complete));
    EXPECT_TRUE(completions.empty()) << "a foreign notification leaves the completion to the caller";
    EXPECT_TRUE(client.didReceiveSilentNotification({{MessagingSdk::payloadMarker, std::string("c-1")}}, complete));
    EXPECT_EQ(completions, std::vector<BackgroundFetchResult>{BackgroundFetchResult::noData});

    // The return value is not used for opened notifications, so the SDK's record shows the choice:
    // two come in and only "c-2" is handled.
    client.didReceiveNotification({"open", {{"aps", std::string("other")}}});
    client.didReceiveNotification({"open", {{MessagingSdk::payloadMarker, std::string("c-2")}}});
    const auto state = sdk->state();
    EXPECT_EQ(state.handledBackgroundNotifications, 1u);
    ASSERT_EQ(state.handledResponses.size(), 1u);
    EXPECT_EQ(std::get<std::string>(state.handledResponses[0].userInfo.at(MessagingSdk::payloadMarker)), "c-2");
}

TEST(MessagingClient, MockPassesTheUserAndNeverClaimsANotification) {
    std::vector<foundation::UUID> users;
    auto mock = MessagingClient::mock([&](const foundation::UUID& user) { users.push_back(user); });
    mock.changeUser(sampleUser());
    bool completed = false;
    // A live client would take this payload because of its marker; the mock returns false and
    // leaves the completion uncalled.
    EXPECT_FALSE(mock.didReceiveSilentNotification({{MessagingSdk::payloadMarker, std::string("x")}},
                                                   [&](BackgroundFetchResult) { completed = true; }));
    EXPECT_FALSE(completed);
    EXPECT_EQ(users, std::vector<foundation::UUID>{sampleUser()});
}

TEST(AttributionClient, StartConfiguresTheSdkPerEnvironment) {
    // The staging environment goes by the name "sandbox" in the SDK.
    for (auto [environment, text] : {std::pair{AttributionClient::Environment::staging, "sandbox"},
                                     std::pair{AttributionClient::Environment::production, "production"}}) {
        // A new SDK object for each environment, so that `started` is false again in the second
        // pass.
        auto sdk = std::make_shared<AttributionSdk>();
        auto client = AttributionClient::live(environment, sdk);
        EXPECT_FALSE(sdk->state().started);
        client.start();
        const auto state = sdk->state();
        EXPECT_TRUE(state.started);
        EXPECT_EQ(state.environment, text);
        EXPECT_TRUE(state.needsCost);
        ASSERT_TRUE(state.appToken);
        EXPECT_TRUE(matches(*state.appToken, 12, kLowerAlnum));
    }
}

TEST(AttributionClient, CallsReachTheSdk) {
    auto sdk = std::make_shared<AttributionSdk>();
    auto client = AttributionClient::live(AttributionClient::Environment::staging, sdk);
    client.trackEvent(AttributionClient::Event::applyJobAd);
    client.trackEvent(AttributionClient::Event::signUp);
    client.appWillOpen(*foundation::URL::fromString("kestrova://jobs/42?utm_source=mail"));
    // The link carries a sign-in code, so it is expected to reach the SDK without its query, while
    // the job link above keeps its `utm_source`.
    client.appWillOpen(*foundation::URL::fromString("kestrova://connect_signin?code=SECRET&state=abc"));
    client.setPushToken("0a1bff");
    client.setOffline(true);
    client.trackMeasurementConsent(true);
    client.trackThirdPartySharing(false);
    const auto state = sdk->state();
    // The order of the tokens is compared too, so it must follow the order of the calls.
    EXPECT_EQ(state.trackedEventTokens, (std::vector<std::string>{AttributionClient::token(AttributionClient::Event::applyJobAd),
                                                                  AttributionClient::token(AttributionClient::Event::signUp)}));
    EXPECT_EQ(state.openedURLs,
              (std::vector<std::string>{"kestrova://jobs/42?utm_source=mail", "kestrova://connect_signin"}));
    EXPECT_EQ(state.pushTokens, std::vector<std::string>{"0a1bff"});
    EXPECT_EQ(state.offline, true);
    EXPECT_EQ(state.measurementConsents, std::vector<bool>{true});
    EXPECT_EQ(state.thirdPartySharing, std::vector<bool>{false});
}

TEST(AttributionClient, EventTokensAreSixCharactersAndReadBack) {
    // Runs over the numeric values from 0 to `eventViewed`; an event placed after that one is not
    // covered until the bound is moved.
    for (int i = 0; i <= static_cast<int>(AttributionClient::Event::eventViewed); ++i) {
        const auto event = static_cast<AttributionClient::Event>(i);
        const auto token = AttributionClient::token(event);
        EXPECT_TRUE(matches(token, 6, kLowerAlnum)) << token;
        // Reading back also shows that the tokens are distinct, since a token shared by two events
        // could return only one of them.
        EXPECT_EQ(AttributionClient::eventFromToken(token), event);
    }
    // Has the shape of a token but belongs to no event, so it is the lookup that refuses it.
    EXPECT_EQ(AttributionClient::eventFromToken("zzzzzz"), std::nullopt);
}

TEST(AttributionClient, AuthorizationStatusIsTheSettingAndAnswersAtOnce) {
    EXPECT_EQ(AttributionClient::statusFromRaw(4), std::nullopt);
    EXPECT_EQ(AttributionClient::statusFromRaw(3), AttributionClient::TrackingAuthorizationStatus::authorized);
    auto sdk = std::make_shared<AttributionSdk>();
    auto client = AttributionClient::live(AttributionClient::Environment::staging, sdk);
    EXPECT_EQ(client.trackingAuthorizationStatus(), AttributionClient::TrackingAuthorizationStatus::denied);
    // 7 is not a known status either, and the client reports it as denied instead of failing.
    sdk->setAuthorizationStatus(7);
    EXPECT_EQ(client.trackingAuthorizationStatus(), AttributionClient::TrackingAuthorizationStatus::denied);
    sdk->setAuthorizationStatus(3);
    std::optional<AttributionClient::TrackingAuthorizationStatus> answered;
    client.requestTrackingAuthorization([&](auto status) { answered = status; });
    // Checked right after the call with no queue run in between, so the callback must have been
    // called before the request returned.
    EXPECT_EQ(answered, AttributionClient::TrackingAuthorizationStatus::authorized);

    auto disabled = AttributionClient::disabled();
    EXPECT_EQ(disabled.trackingAuthorizationStatus(), AttributionClient::TrackingAuthorizationStatus::denied);
    // Clears the earlier answer, so the check below can pass only if the disabled client calls
    // back itself.
    answered.reset();
    disabled.requestTrackingAuthorization([&](auto status) { answered = status; });
    EXPECT_EQ(answered, AttributionClient::TrackingAuthorizationStatus::denied);
}

TEST(AttributionClient, PresentAttributionsArePublishedOnce) {
    auto sdk = std::make_shared<AttributionSdk>();
    auto client = AttributionClient::live(AttributionClient::Environment::staging, sdk);
    std::vector<Attribution> received;
    auto subscription = client.didAttributionChanged.sink([&](Attribution a) { received.push_back(a); });
    Attribution attribution;
    attribution.network = "Campus Fair";
    attribution.campaign = "autumn";
    sdk->reportAttribution(attribution);  // before start: no delegate yet
    client.start();
    sdk->reportAttribution(attribution);
    sdk->reportAttribution(std::nullopt);
    // Of three reports only the second arrives: the first came before start() and is not delivered
    // later, and the third holds no attribution.
    EXPECT_EQ(received, std::vector<Attribution>{attribution});
}
