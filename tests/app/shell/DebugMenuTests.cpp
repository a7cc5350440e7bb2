/*
 * Drives the debug menu as a tester would and checks what each control changes outside the menu:
 * the network environment, the pasteboard, the window's interface style and the A/B flags. A test
 * first sets up the state it needs, then calls open(), which builds a model from that state and
 * shows the menu in the window. The driver then picks, taps or toggles controls by identifier, and
 * the test reads back both the screen and the shared state. Much of that state belongs to the
 * process, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include "ABTesting/ABTesting.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "app/shell/DebugMenuView.h"
#include "app/shell/DebugMenuViewModel.h"
#include "platform/system/UIPasteboard.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "tests/UserProfileService/ProfileTestSupport.h"
#include "tests/support/ProcessReset.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualMainQueue.h"

using kestrova::ABTesting;
using kestrova::DebugMenuViewModel;
using kestrova::NetworkEnvironment;
using Style = DebugMenuViewModel::InterfaceStyle;

namespace {

// Only the push prompt is given a flag (on) and a variant, prompt_b. Key::none gets no entry, and
// the menu is expected to list it as off.
kestrova::AppEnvironment menuEnvironment(std::shared_ptr<kestrova::SessionManager> session) {
    kestrova::AppEnvironment environment;
    environment.sessionManager = std::move(session);
    environment.abTesting = std::make_shared<ABTesting>(ABTesting::mock(
        {{ABTesting::Key::pushNotificationPrompt, true}},
        {{ABTesting::Key::pushNotificationPrompt, kestrova::Variant{"prompt_b", true, std::nullopt}}}, nullptr));
    return environment;
}

class DebugMenuTest : public ::testing::Test {
protected:
    DebugMenuTest() {
        kestrova::testing::resetProcessWideValues();
        // Staging is the known starting point: the first test expects the menu to show it before
        // switching to production.
        kestrova::NetworkKit::setConfiguration(kestrova::NetworkConfiguration::staging());
        sysui::UIPasteboard::general().reset();
    }
    ~DebugMenuTest() override {
        // The menu is taken off the window here because members are destroyed only after this
        // body, so the queue and the environment override still exist while it goes.
        window->setRootViewController(nullptr);
        sysui::UIPasteboard::general().reset();
        kestrova::testing::resetProcessWideValues();
    }

    // Shows the menu as the window's content, with a new model read from the present state.
    std::shared_ptr<DebugMenuViewModel> open() {
        auto model = std::make_shared<DebugMenuViewModel>(window);
        window->setRootViewController(
            views::UIHostingController::make(views::Node(kestrova::DebugMenuViewContainer{}).environmentObject(model)));
        window->makeKeyAndVisible();
        driver.settle();
        return model;
    }

    // The app group's defaults the session manager opens, away from the user's.
    testsupport::TempHome home;
    dispatch::VirtualMainQueue mainQueue;
    std::shared_ptr<kestrova::SessionManager> session =
        std::make_shared<kestrova::SessionManager>(kestrova::KeychainClient::mock(false, std::nullopt));
    // Member order matters here: the temporary home and the queue exist before the session manager
    // is built, the session before the environment that holds it, and the window before its
    // driver.
    kestrova::AppEnvironment::TestOverride scope{menuEnvironment(session)};
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    views::Driver driver{window};
};

TEST_F(DebugMenuTest, ASignedOutTesterSeesTheEnvironmentInForceAndSwitchesOnlyTheEnvironment) {
    auto model = open();
    EXPECT_TRUE(driver.exists("You are not connected"));
    EXPECT_FALSE(model->userProfileId);
    EXPECT_EQ(driver.get("debug_menu_environment").value(), "Staging");
    EXPECT_EQ(driver.topLayer().title, std::optional<std::string>("DebugMenu"));

    driver.pick(driver.get("debug_menu_environment"), "Production");
    EXPECT_EQ(model->currentNetworkEnvironment.get(), NetworkEnvironment::production);
    EXPECT_EQ(kestrova::NetworkKit::environment(), NetworkEnvironment::production);
    EXPECT_EQ(driver.get("debug_menu_environment").value(), "Production");
    // The rest of the configuration stays: the logger is still the network's.
    EXPECT_EQ(kestrova::NetworkKit::logger().label(), kestrova::NetworkConfiguration::staging().logger.label());
}

TEST_F(DebugMenuTest, ASignedInTesterCopiesTheLowerCaseUserIdFromItsContextMenu) {
    auto profile = profiletest::decodeAnswer<kestrova::UserProfile>(profiletest::profileJson());
    // The login is sent before the menu opens, so the new model already finds the profile.
    session->sessionSubject.send(
        kestrova::Session{kestrova::Session::State::updated(profile), kestrova::Session::Event::login});
    auto model = open();
    const std::string id = "1c7e2b3a-4d5e-4f60-8a9b-0c1d2e3f4a5b";
    ASSERT_TRUE(model->userProfileId);
    EXPECT_TRUE(driver.exists(id));
    EXPECT_FALSE(driver.exists("You are not connected"));

    driver.longPress(driver.get(id));
    driver.tap(driver.get("Copy"));
    EXPECT_EQ(sysui::UIPasteboard::general().string(), id);
}

TEST_F(DebugMenuTest, TheStylePickerFollowsAndOverridesTheWindow) {
    struct Case {
        ui::UIUserInterfaceStyle before;
        Style shown;
        const char* chosen;
        ui::UIUserInterfaceStyle after;
    };
    // In each row the style after the pick differs from the one before, so a pick that did nothing
    // would fail. The first row starts dark, shows dark, and choosing "Same as device" must leave
    // the window unspecified.
    const Case cases[] = {
        {ui::UIUserInterfaceStyle::dark, Style::dark, "Same as device", ui::UIUserInterfaceStyle::unspecified},
        {ui::UIUserInterfaceStyle::unspecified, Style::sameAsDevice, "Light", ui::UIUserInterfaceStyle::light},
        {ui::UIUserInterfaceStyle::light, Style::light, "Dark", ui::UIUserInterfaceStyle::dark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Set directly on the window, so the menu has to be opened again for its model to read it.
        window->overrideUserInterfaceStyle = c.before;
        auto model = open();
        EXPECT_EQ(model->interfaceStyle.get(), c.shown);
        driver.pick(driver.get("debug_menu_interface_style"), c.chosen);
        EXPECT_EQ(window->overrideUserInterfaceStyle, c.after);
        // Opened again, the menu shows the style the window has now.
        EXPECT_EQ(DebugMenuViewModel(window).interfaceStyle.get(),
                  DebugMenuViewModel::interfaceStyleFromRawValue(c.chosen));
    }
}

TEST_F(DebugMenuTest, TouchingASwitchEvenBackToItsFirstPositionFixesTheFlagsForTheRun) {
    auto model = open();
    EXPECT_EQ(model->abTests.get(), (std::map<ABTesting::Key, bool>{{ABTesting::Key::none, false},
                                                                    {ABTesting::Key::pushNotificationPrompt, true}}));
    const auto original = kestrova::AppEnvironment::current().abTesting.shared();

    driver.tap(driver.get("debug_menu_ab_testing"));
    EXPECT_EQ(driver.get("debug_menu_ab_push_notification_prompt").value(), "on");
    driver.toggle(driver.get("debug_menu_ab_push_notification_prompt"));
    EXPECT_EQ(driver.get("debug_menu_ab_push_notification_prompt").value(), "off");
    // Two toggles take the switch from on to off and back to on. The flag ends where it began, so
    // only the comparison of the two objects below shows that the flags were replaced.
    driver.toggle(driver.get("debug_menu_ab_push_notification_prompt"));
    EXPECT_EQ(driver.get("debug_menu_ab_push_notification_prompt").value(), "on");

    const auto fixed = kestrova::AppEnvironment::current().abTesting.shared();
    ASSERT_NE(fixed, original);
    // Each default passed here is the opposite of the expected answer, so a flag that merely fell
    // back to its default would fail.
    EXPECT_TRUE(fixed->isEnabled(ABTesting::Key::pushNotificationPrompt, false));
    EXPECT_FALSE(fixed->isEnabled(ABTesting::Key::none, true));
    // The rebuilt flags do not carry the variant over: the prompt is on, yet its variant is named
    // "disabled" and no longer prompt_b.
    EXPECT_EQ(fixed->getVariant(ABTesting::Key::pushNotificationPrompt).name, "disabled");
    fixed->startPooling();
    fixed->updateContext({});  // ignored, as polling is
}

}  // namespace
