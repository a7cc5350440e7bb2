/*
 * Exercises registration for remote notifications, both directly through the shared
 * RemoteNotifications object and through UIApplication and its delegate. Each registration answers
 * later on the main queue with either a token or an error, so a test has to run the virtual queue
 * before it looks at the outcome. The token is kept in a file under the fixture's temporary home,
 * which lets tests delete or damage it. The on/off switch sits in the shared object and must be
 * cleared after each test.
 */
#include <gtest/gtest.h>

#include "platform/foundation/URLOpener.h"
#include "platform/notifications/RemoteNotifications.h"
#include "tests/platform/notifications/NotificationTestSupport.h"

namespace {

using notifications::RemoteNotifications;

class RemoteNotificationsTest : public notificationtests::HomeFixture {
protected:
    // The shared object outlives the fixture, so a switch set to false here would make
    // registrations in later tests fail.
    ~RemoteNotificationsTest() override { RemoteNotifications::shared().setRegistrationEnabled(std::nullopt); }

    struct Outcome {
        std::optional<foundation::Data> token;
        std::optional<std::string> error;
    };
    // Registers once and returns whichever answer came. The callbacks write to a local by
    // reference, so the queue has to be drained before this returns.
    Outcome registerOnce() {
        Outcome outcome;
        RemoteNotifications::shared().registerForRemoteNotifications(
            [&](const foundation::Data& token) { outcome.token = token; },
            [&](const foundation::NSError& error) { outcome.error = error.localizedDescription(); });
        EXPECT_FALSE(outcome.token || outcome.error) << "answered on the main queue's next turn";
        mainQueue.runUntilIdle();
        return outcome;
    }
};

TEST_F(RemoteNotificationsTest, TokenIs32BytesAndStableForTheInstallation) {
    auto first = registerOnce();
    ASSERT_TRUE(first.token);
    EXPECT_EQ(first.token->size(), 32u);
    EXPECT_TRUE(RemoteNotifications::shared().isRegisteredForRemoteNotifications());
    // Compares optionals, so a second registration that failed would also differ from the first
    // token.
    EXPECT_EQ(registerOnce().token, first.token);
    // Masks the mode with the group bits and expects nothing left: 0600 passes, 0640 does not.
    EXPECT_EQ((std::filesystem::status(home / "notifications" / "device-token").permissions() &
               std::filesystem::perms::group_all),
              std::filesystem::perms::none);

    // A wiped home is a new installation.
    std::filesystem::remove_all(home / "notifications");
    auto reinstalled = registerOnce();
    ASSERT_TRUE(reinstalled.token);
    EXPECT_NE(reinstalled.token, first.token);
}

TEST_F(RemoteNotificationsTest, DamagedTokenFileIsReplaced) {
    std::filesystem::create_directories(home / "notifications");
    // The temporary stream is flushed and closed at the end of this statement, so registration
    // finds the three characters on disk.
    std::ofstream(home / "notifications" / "device-token") << "abc";
    auto outcome = registerOnce();
    ASSERT_TRUE(outcome.token);
    EXPECT_EQ(outcome.token->size(), 32u);
    EXPECT_EQ(RemoteNotifications::installationToken(), *outcome.token);
}

TEST_F(RemoteNotificationsTest, SwitchedOffRegistrationFails) {
    RemoteNotifications::shared().setRegistrationEnabled(false);
    auto outcome = registerOnce();
    EXPECT_FALSE(outcome.token);
    ASSERT_TRUE(outcome.error);
    EXPECT_FALSE(RemoteNotifications::shared().isRegisteredForRemoteNotifications());
    // A refused registration must not leave a token file behind.
    EXPECT_FALSE(std::filesystem::exists(home / "notifications" / "device-token"));
}

struct TokenDelegate : ui::UIApplicationDelegate {
    std::vector<std::string> events;
    void applicationDidRegisterForRemoteNotifications(ui::UIApplication&, const foundation::Data& token) override {
        events.push_back("token " + std::to_string(token.size()));
    }
    void applicationDidFailToRegisterForRemoteNotifications(ui::UIApplication&, const foundation::NSError& error) override {
        events.push_back("failed " + error.domain() + " " + std::to_string(error.code()));
    }
};

TEST_F(RemoteNotificationsTest, RegistrationThroughTheApplicationReachesItsDelegate) {
    auto delegate = std::make_shared<TokenDelegate>();
    ui::UIApplicationMainArguments arguments;
    // The closure shares ownership of the delegate, so the test can read its events after launch.
    arguments.makeDelegate = [delegate] { return delegate; };
    ui::UIApplication::shared().launch(arguments);
    RemoteNotifications::shared().installForApplication();
    ui::UIApplication::shared().registerForRemoteNotifications();
    // Delivers the first answer before the switch goes off, which keeps the two events in a known
    // order.
    mainQueue.runUntilIdle();
    RemoteNotifications::shared().setRegistrationEnabled(false);
    ui::UIApplication::shared().registerForRemoteNotifications();
    mainQueue.runUntilIdle();
    ASSERT_EQ(delegate->events.size(), 2u);
    EXPECT_EQ(delegate->events[0], "token 32");
    EXPECT_EQ(delegate->events[1], "failed RemoteNotificationsErrorDomain 1");
    EXPECT_EQ(RemoteNotifications::installationToken().size(), 32u);
}

}  // namespace
