/*
 * Drives the notification centre through the text commands that registerDriverCommands adds to the
 * command interpreter, then checks the printed output and what the delegate receives. The commands
 * live in a registry reached through static calls, so the fixture adds them for its own centre and
 * removes them again. A notify line goes through the interpreter to the centre, and notify-tap
 * brings its payload back as the delegate's userInfo. Authorization must be granted through the
 * on-screen alert before a banner is shown.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/notifications/NotificationCommands.h"
#include "platform/notifications/UNUserNotificationCenter.h"
#include "platform/views/CommandInterpreter.h"
#include "tests/platform/notifications/NotificationTestSupport.h"

namespace {

using namespace notifications;

struct Delegate : UNUserNotificationCenterDelegate {
    std::vector<foundation::PropertyListDictionary> taps;
    void userNotificationCenterWillPresent(UNUserNotificationCenter&, const UNNotification&,
                                           std::function<void(UNNotificationPresentationOptions)> completion) override {
        // Answering with list and banner lets a notification appear although the fixture's
        // application is active.
        completion({UNNotificationPresentationOptions::list | UNNotificationPresentationOptions::banner});
    }
    void userNotificationCenterDidReceive(UNUserNotificationCenter&, const UNNotificationResponse& r,
                                          std::function<void()> completion) override {
        // Keeps the payload of each tap in arrival order, so that tests can check the value types
        // as well as the text.
        taps.push_back(r.notification.request.content.userInfo);
        completion();
    }
};

class NotificationCommandsTest : public notificationtests::HomeFixture {
protected:
    NotificationCommandsTest() { registerDriverCommands(&center); }
    ~NotificationCommandsTest() override {
        // The commands were handed a pointer to center, which is destroyed right after this body,
        // so they have to leave the static registry first.
        for (auto name : {"notify", "notify-tap", "notifications", "push-registration"})
            views::CommandInterpreter::removeCommand(name);
    }
    UNUserNotificationCenter center;
    views::Driver driver{window};
    std::ostringstream out;
    views::CommandInterpreter interpreter{driver, out};
};

TEST_F(NotificationCommandsTest, NotifyKeepsTheJSONAsTypedAndTapReachesTheDelegate) {
    auto delegate = std::make_shared<Delegate>();
    center.setDelegate(delegate);
    // Undecided: the command reports the notification was not shown.
    interpreter.execute(R"(notify {"click-action": "kestrova://action?type=feed"})");
    EXPECT_NE(out.str().find("not allowed"), std::string::npos);

    center.requestAuthorization({UNAuthorizationOptions::alert}, [](bool, auto) {});
    mainQueue.runUntilIdle();  // the prompt goes up on the main queue
    interpreter.execute("alert Allow");
    interpreter.execute(R"(notify {"aps": {"alert": "Hi"}, "click-action": "kestrova://action?type=feed", "count": 2, "note": "two words"})");
    EXPECT_NE(out.str().find("shown as a banner: Hi"), std::string::npos) << out.str();
    interpreter.execute("notify-tap");
    // Stops the test before taps[0] is read from an empty vector.
    ASSERT_EQ(delegate->taps.size(), 1u);
    EXPECT_EQ(delegate->taps[0].at("count"), foundation::PropertyList(2));
    EXPECT_EQ(delegate->taps[0].at("note"), foundation::PropertyList("two words"));
    // The first tap used up the only shown notification, so another one is an error rather than a
    // repeat.
    EXPECT_THROW(interpreter.execute("notify-tap"), views::DriverError);

    // A script line whose JSON holds an escaped quote runs as typed.
    std::istringstream script(R"(notify {"note": "a \" quote"})" "\nnotify-tap\n");
    // Both script lines must succeed for a result of 0, and the payload needs no alert text to be
    // tappable.
    EXPECT_EQ(interpreter.runScript(script), 0) << out.str();
    ASSERT_EQ(delegate->taps.size(), 2u);
    EXPECT_EQ(delegate->taps[1].at("note"), foundation::PropertyList("a \" quote"));
    EXPECT_THROW(interpreter.execute("notify {broken"), views::DriverError);
}

TEST(CommandInterpreterExtension, BuiltInCommandsCannotBeReplaced) {
    EXPECT_THROW(views::CommandInterpreter::addCommand("tap", [](auto&, auto&, auto&) {}), std::invalid_argument);
    EXPECT_THROW(views::CommandInterpreter::addCommand("two words", [](auto&, auto&, auto&) {}), std::invalid_argument);
}

}  // namespace
