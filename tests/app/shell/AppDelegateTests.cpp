/*
 * Launches a simulated application with the app's delegate and checks what the delegate passes on:
 * launch count, push token, registration failure, background notifications and opened links. The
 * fixture first puts live attribution and messaging clients over SDK objects that it keeps, so
 * effects are read from the state of those SDKs, and replaces two start hooks by counters. Tests
 * then call launch() and act through the application or its delegate. The application object is
 * shared by the whole process and has to be reset after each test.
 */
#include <gtest/gtest.h>

#include "app/core/AppEnvironment.h"
#include "app/shell/AppDelegate.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/ReachabilityMonitor/ReachabilityMonitor.h"
#include "monitoring/Monitoring.h"
#include "monitoring/attribution/AttributionClient.h"
#include "monitoring/messaging/MessagingClient.h"
#include "platform/notifications/RemoteNotifications.h"
#include "tests/support/AppEnvironmentFixture.h"

using kestrova::AppDelegate;

namespace {

class AppDelegateTest : public testsupport::AppEnvironmentTest {
protected:
    // All replacements are made before launch(), since the launch itself calls the start hooks.
    // The SDK members are declared further down but are initialised before this body runs.
    AppDelegateTest() {
        env().attributionClient = std::make_shared<kestrova::AttributionClient>(
            kestrova::AttributionClient::live(kestrova::AttributionClient::Environment::staging, attribution));
        env().messagingClient = std::make_shared<kestrova::MessagingClient>(kestrova::MessagingClient::live(messaging));
        // Works on a copy, so only the start hook differs and the rest of the monitor behaves as
        // before.
        auto reachability = std::make_shared<kestrova::ReachabilityMonitor>(*env().reachability);
        reachability->start = [this] { ++reachabilityStarts; };
        env().reachability = reachability;
        env().monitoring->start = [this] { ++monitoringStarts; };
    }
    // Without the reset the next test would find the shared application already launched. It
    // happens here, while the counters captured by the hooks still exist.
    ~AppDelegateTest() override { ui::UIApplication::shared().reset(); }

    // The system launches the application with this delegate (no scene in the manifest).
    ui::UIApplication& launch() {
        ui::UIApplicationMainArguments arguments;
        arguments.makeDelegate = [] { return std::make_shared<AppDelegate>(); };
        auto& application = ui::UIApplication::shared();
        // The delegate comes from a factory, so each launch gets a new one, while the returned
        // reference is to the same shared application every time.
        application.launch(arguments);
        return application;
    }

    std::shared_ptr<kestrova::AttributionSdk> attribution = std::make_shared<kestrova::AttributionSdk>();
    std::shared_ptr<kestrova::MessagingSdk> messaging =
        std::make_shared<kestrova::MessagingSdk>(kestrova::MessagingSdk::Configuration{"key", "endpoint"});
    int reachabilityStarts = 0;
    int monitoringStarts = 0;
};

TEST_F(AppDelegateTest, EachLaunchCountsOnceAndStartsMonitoringAndReachability) {
    auto& application = launch();
    EXPECT_EQ(env().userDefaults->getInt(kestrova::KeyValueStorage::Key::appLaunchCount), 1);
    EXPECT_EQ(monitoringStarts, 1);
    EXPECT_EQ(reachabilityStarts, 1);
    // Activations and foreground entries are not launches.
    application.enterBackground();
    application.becomeActive();
    EXPECT_EQ(env().userDefaults->getInt(kestrova::KeyValueStorage::Key::appLaunchCount), 1);

    // The reset ends the run but not the object, so the reference stays usable after the second
    // launch. The count lives in the stored defaults and goes on from 1 to 2.
    application.reset();
    launch();
    EXPECT_EQ(env().userDefaults->getInt(kestrova::KeyValueStorage::Key::appLaunchCount), 2);
    EXPECT_EQ(application.delegate()->configurationForConnecting(application, {}).name, "Default Configuration");
}

TEST_F(AppDelegateTest, TheTokenGoesOutAsLowerCaseHexToTheServerAndAttributionAndAsBytesToMessaging) {
    auto& application = launch();
    // Each byte gives two digits, leading zero included: 0x00 becomes 00, 0xAB ab and 0x0F 0f.
    // Dropping the zeros would give a different token.
    EXPECT_EQ(AppDelegate::pushTokenText(foundation::Data(std::vector<std::uint8_t>{0x00, 0xAB, 0x0F})), "00ab0f");

    const std::vector<std::uint8_t> bytes{0x00, 0xAB, 0x0F, 0x10};
    application.delegate()->applicationDidRegisterForRemoteNotifications(application, foundation::Data(bytes));
    // The token is sent to the server in the background, so the test waits for the answer before
    // it reads what the server received.
    ASSERT_TRUE(platform.server().waitForAnswers("/kestrova.mobile.v1/MobileService/SavePushToken", 1,
                                                  std::chrono::seconds(30)));
    EXPECT_EQ(platform.server().pushTokens(), std::vector<std::string>{"00ab0f10"});
    EXPECT_EQ(attribution->state().pushTokens, std::vector<std::string>{"00ab0f10"});
    EXPECT_EQ(messaging->state().pushTokens, std::vector<std::vector<std::uint8_t>>{bytes});
}

TEST_F(AppDelegateTest, AFailedRegistrationIsLoggedWithItsErrorAndReported) {
    launch();
    auto& remote = notifications::RemoteNotifications::shared();
    remote.installForApplication();
    // Makes the registration fail, so the request below ends in the delegate's failure path
    // instead of delivering a token.
    remote.setRegistrationEnabled(false);
    ui::UIApplication::shared().registerForRemoteNotifications();
    mainQueue.runUntilIdle();
    // Restored before the first assertion: a failed ASSERT leaves the test at once and would leave
    // the shared object altered for later tests.
    remote.setRegistrationEnabled(std::nullopt);

    const auto errors = probe.logs->entries(logging::Level::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "fail to register for remote notifaction");
    EXPECT_EQ(errors[0].label, "AppDelegate");
    // The log entry must carry the underlying error in its metadata, not just the fixed message;
    // the domain is looked for inside the description because the rest of the text is not of
    // interest.
    EXPECT_NE(errors[0].metadata.at("error").description().find("RemoteNotificationsErrorDomain"), std::string::npos);
    ASSERT_EQ(probe.errorCount(), 1u);
    // Null if the reported error is of another type, hence the assertion before it is used.
    const auto* reported = probe.errors()[0].as<foundation::NSError>();
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->domain(), "RemoteNotificationsErrorDomain");
    EXPECT_TRUE(attribution->state().pushTokens.empty());
}

TEST_F(AppDelegateTest, ABackgroundNotificationCompletesExactlyOnceWhoeverTakesIt) {
    auto& application = launch();
    struct Case {
        const char* name;
        ui::RemoteNotificationUserInfo payload;
        std::size_t takenByMessaging;
    };
    // The marker key is what tells the two apart: without it the messaging service must leave the
    // payload alone, with it exactly one notification is handled.
    const Case cases[] = {
        {"someone else's", {{"click-action", foundation::PropertyList("kestrova://action?type=feed")}}, 0},
        {"the messaging service's",
         {{kestrova::MessagingSdk::payloadMarker,
           foundation::PropertyListDictionary{{"id", foundation::PropertyList(7)}}}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The SDK's counter runs on across the cases, so each case compares the difference and not
        // the total.
        const auto before = messaging->state().handledBackgroundNotifications;
        // Collecting the results in a list shows how often the handler ran: none gives an empty
        // list and two calls give two entries, both unequal to the single noData expected.
        std::vector<ui::UIBackgroundFetchResult> results;
        application.deliverRemoteNotification(c.payload, [&](ui::UIBackgroundFetchResult r) { results.push_back(r); });
        mainQueue.runUntilIdle();
        EXPECT_EQ(results, std::vector<ui::UIBackgroundFetchResult>{ui::UIBackgroundFetchResult::noData});
        EXPECT_EQ(messaging->state().handledBackgroundNotifications - before, c.takenByMessaging);
    }
}

TEST_F(AppDelegateTest, LinksReachingTheApplicationOnlyInformAttribution) {
    auto& application = launch();
    auto& delegate = *application.delegate();
    const auto page = *foundation::URL::fromString("https://www.kestrova.com/fr/job-offers");
    EXPECT_TRUE(delegate.applicationContinueUserActivity(application, {"com.kestrova.handoff", page}));
    // Each of these two activities lacks one condition: the first has a page but is not web
    // browsing, the second is web browsing without a page. Both return true, yet neither may reach
    // attribution.
    EXPECT_TRUE(
        delegate.applicationContinueUserActivity(application, {ui::NSUserActivityTypeBrowsingWeb, std::nullopt}));
    EXPECT_TRUE(attribution->state().openedURLs.empty());

    EXPECT_TRUE(delegate.applicationContinueUserActivity(application, {ui::NSUserActivityTypeBrowsingWeb, page}));
    EXPECT_TRUE(delegate.applicationOpenURL(application, *foundation::URL::fromString("kestrova://action?type=saved")));
    // One from the web activity that has its page and one from the custom scheme.
    EXPECT_EQ(attribution->state().openedURLs.size(), 2u);
}

}  // namespace
