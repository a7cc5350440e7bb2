#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ui/UIApplication.h"

#include "platform/views/CommandInterpreter.h"
#include "tests/support/ScreenFixture.h"
#include "tests/platform/views/SampleScreens.h"

using ::testing::HasSubstr;
using namespace views;
using namespace samples;

namespace {

class CommandInterpreterTest : public ScreenTest {
protected:
    std::ostringstream out;
    CommandInterpreter interpreter{driver, out};
};

TEST_F(CommandInterpreterTest, ScriptFillsTheFormAndPrintsTheScreenAfterEachCommand) {
    auto model = std::make_shared<FormViewModel>();
    show(Node(FormScreen{model}));
    std::istringstream script(
        "# sign up\n"
        "type email_field ada@example.org\n"
        "type 2 \"secret 99\"\n"
        "toggle terms_toggle\n"
        "tap save_button\n"
        "quit\n"
        "tap never_reached\n");
    EXPECT_EQ(interpreter.runScript(script), 0);
    EXPECT_EQ(model->saves, 1);
    EXPECT_EQ(model->password.get(), "secret 99");
    auto text = out.str();
    EXPECT_THAT(text, HasSubstr("> type email_field ada@example.org\n== form_navigation_title ==\nform_title\n"
                                "[1] email_placeholder: \"ada@example.org\" [editing]\n"));
    EXPECT_THAT(text, HasSubstr("> toggle terms_toggle\n== form_navigation_title ==\nform_title\n"
                                "[1] email_placeholder: \"ada@example.org\"\n"
                                "[2] password_placeholder: \"*********\" [editing]\n"
                                "[3] terms_toggle: [x]\n"
                                "[4] (save_button_title)\n"));
    EXPECT_THAT(text, HasSubstr("> tap save_button\n== form_navigation_title ==\n"));
    EXPECT_THAT(text, HasSubstr("(loading...)\n"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("never_reached")));
}

TEST_F(CommandInterpreterTest, ScriptStopsWithAClearMessageWhenACommandNamesNothing) {
    show(Node(FormScreen{std::make_shared<FormViewModel>()}));
    std::istringstream script("toggle terms_toggle\ntap missing_button\ntoggle terms_toggle\n");
    EXPECT_EQ(interpreter.runScript(script), 1);
    EXPECT_THAT(out.str(), HasSubstr("! line 2: tap missing_button: Nothing on screen is named \"missing_button\""));
    EXPECT_EQ(driver.get("terms_toggle").value(), "on") << "the run stopped at the failure";
}

TEST_F(CommandInterpreterTest, InteractiveSessionReportsFailuresAndGoesOn) {
    auto events = makeEvents();
    show(Node(ShelfScreen{false, false, events}));
    std::istringstream input("tap 9\ntap delete\nalert delete_confirm\nfly away\n");
    EXPECT_EQ(interpreter.runInteractive(input, false), 0);
    EXPECT_THAT(out.str(), HasSubstr("! No element numbered 9 on screen (2 numbered)\n"));
    EXPECT_THAT(out.str(), HasSubstr("! Unknown command \"fly\""));
    EXPECT_EQ(*events, std::vector<std::string>{"deleted"});
}

TEST_F(CommandInterpreterTest, WaitAdvancesTheMainClockAndOpenHandsTheURLOn) {
    show(Text("home"));
    std::vector<std::string> opened;
    interpreter.openURL = [&](const std::string& url) { opened.push_back(url); };
    bool fired = false;
    dispatch::DispatchQueue::main().asyncAfter(2, [&] { fired = true; });
    EXPECT_TRUE(interpreter.execute("wait 1"));
    EXPECT_FALSE(fired);
    EXPECT_TRUE(interpreter.execute("wait 1"));
    EXPECT_TRUE(fired);
    EXPECT_TRUE(interpreter.execute("open kestrova://action?target=feed"));
    EXPECT_EQ(opened, std::vector<std::string>{"kestrova://action?target=feed"});
    EXPECT_THROW(interpreter.execute("wait soon"), DriverError);
    EXPECT_FALSE(interpreter.execute("quit"));
}

struct ShelfSceneDelegate : ui::UISceneDelegate {
    Events events;
    std::shared_ptr<ui::UIWindow> window;
    explicit ShelfSceneDelegate(Events e) : events(std::move(e)) {}
    void sceneWillConnectTo(ui::UIScene& scene, const ui::UISceneSession&, const ui::UISceneConnectionOptions&) override {
        window = ui::UIWindow::make(std::static_pointer_cast<ui::UIWindowScene>(scene.shared_from_this()));
        window->setRootViewController(UIHostingController::make(Node(ShelfScreen{false, false, events})));
        window->makeKeyAndVisible();
    }
};

class ProgramRunTest : public ::testing::Test {
protected:
    dispatch::VirtualMainQueue mainQueue;
    Events events = makeEvents();
    std::filesystem::path script = std::filesystem::temp_directory_path() /
                                   ("views-script-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");

    int run(const std::string& commands) {
        std::ofstream(script) << commands;
        int status = -1;
        ui::UIApplicationMainArguments args;
        args.sceneDelegates["Default Configuration"] = [this] { return std::make_shared<ShelfSceneDelegate>(events); };
        args.runLoop = commandRunLoop({"kestrova", "--script", script.string()}, status);
        char name[] = "kestrova";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(ui::UIApplicationMain(1, argv, args), 0);
        return status;
    }
    void TearDown() override {
        std::filesystem::remove(script);
        ui::UIApplication::shared().reset();
    }
};

TEST_F(ProgramRunTest, ScriptDrivesTheLaunchedAppThroughItsKeyWindow) {
    EXPECT_EQ(run("tap delete\nalert delete_confirm\n"), 0);
    EXPECT_EQ(*events, std::vector<std::string>{"deleted"});
}

TEST_F(ProgramRunTest, FailingScriptEndsTheRunWithAFailureStatus) {
    EXPECT_EQ(run("tap delete\nalert Maybe\ntap open_sheet\n"), 1);
    EXPECT_TRUE(events->empty());
}

TEST_F(CommandInterpreterTest, HoldAndReleaseShowThePressedLook) {
    int taps = 0;
    auto style = [](const ButtonStyleConfiguration& c) { return c.isPressed ? TextVerbatim("Apply (held)") : c.label; };
    show(Button(Verbatim{"Apply"}, [&] { ++taps; }).apply(buttonStyle("held", style)));
    interpreter.execute("hold 1");
    EXPECT_THAT(out.str(), HasSubstr("[1] (Apply (held))"));
    EXPECT_EQ(taps, 0);
    interpreter.execute("release 1");
    EXPECT_EQ(taps, 1);
    EXPECT_THROW(interpreter.execute("release 1"), DriverError);
}

}  // namespace
