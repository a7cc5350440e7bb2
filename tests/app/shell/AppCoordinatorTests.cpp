/*
 * Runs the app's coordinator against a simulated window and a local server, and checks the
 * factories it installs, the start screen, the debug menu, the restart after an environment choice
 * and the tracking of attribution. The fixture owns window, driver and coordinator; a test either
 * only constructs the coordinator or calls startApp(), which also starts it and settles the
 * driver. Starts are counted as requests arriving at the config path, so a test waits for an
 * arrival, then drains the main queue, and only then looks at the screen. Network configuration
 * and debug setting are static state, so the fixture sets or clears them around each test.
 */
#include <gtest/gtest.h>

#include "ABTesting/ABTesting.h"
#include "Analytics/AnalyticsType.h"
#include "NavigationRouter/NavigationRouter.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "app/core/AppEnvironment.h"
#include "app/auth/SignupSteps.h"
#include "app/criteria/PlaceSearchSheet.h"
#include "app/criteria/ShortlistFlows.h"
#include "app/profile/ProfileHub.h"
#include "app/shell/AppCoordinator.h"
#include "app/shortlist/OnBoardingShortlistCoordinator.h"
#include "app/shell/DebugMenuSetting.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/lumaform/Design.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "tests/support/AnalyticsRecorder.h"
#include "tests/support/AppEnvironmentFixture.h"

using kestrova::AppCoordinator;
using kestrova::DebugMenuSetting;

namespace {

// Faults and arrival counts must both name this path: a held answer still counts as an arrival,
// which is how a start is seen while its decision is pending.
constexpr const char* kConfigPath = "/kestrova.mobile.v1/MobileService/Config";

class AppCoordinatorTest : public testsupport::AppEnvironmentTest {
protected:
    AppCoordinatorTest() {
        // One test here switches the static configuration to production, so each test has to put
        // staging back in force before it builds a coordinator.
        kestrova::NetworkKit::setConfiguration(kestrova::NetworkConfiguration::staging());
        // Nothing here is about tracking: the live analytics' own queue would still be at work
        // when the test program exits.
        env().analytics = std::make_shared<kestrova::NoAnalytics>();
        env().abTesting = std::make_shared<kestrova::ABTesting>(kestrova::ABTesting::disabled());
    }
    ~AppCoordinatorTest() override {
        // This body runs before the members and the base fixture are destroyed, so the coordinator
        // goes while the test's environment still exists.
        coordinator.reset();
        window->setRootViewController(nullptr);
        // The setting is static: a value left behind would decide whether the menu opens in
        // whichever test runs next in the process.
        DebugMenuSetting::setEnabled(std::nullopt);
    }

    // The scene delegate's part: the coordinator with its window, started once.
    void startApp() {
        coordinator = std::make_shared<AppCoordinator>(window);
        coordinator->start();
        driver.settle();
    }
    // Holds every answer to the version check back (until the server stops): the launch decision's
    // alert or next screen would otherwise come at whatever moment the answer came.
    void holdLaunchDecisions() {
        // The count leaves room for restarts, as the longest test here starts three times. Ten
        // minutes is far beyond the 60 seconds a test waits for an arrival, so no answer comes in
        // the middle of one.
        platform.server().injectFault({.path = kConfigPath, .count = 100, .delay = std::chrono::minutes(10)});
    }
    // Waits until the start screen has asked for the app's version status `count` times in all:
    // each start runs the launch decision once.
    bool started(std::size_t count) { return platform.server().waitForArrivals(kConfigPath, count, std::chrono::seconds(60)); }
    // With a zero timeout this only looks at what has already arrived. Call it after
    // started(count) and a drained main queue, or a second start could still be on its way:
    // startedMoreThan(2) asks whether a third request is there.
    bool startedMoreThan(std::size_t count) {
        return platform.server().waitForArrivals(kConfigPath, count + 1, std::chrono::milliseconds(0));
    }

    // Needs a coordinator to exist; the result is null when nothing is presented over the
    // navigation controller.
    std::shared_ptr<ui::UIViewController> presented() const {
        return coordinator->navigationController->presentedViewController();
    }

    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    // Built from the window, so it must stay declared after it: members are initialised in order
    // of declaration.
    views::Driver driver{window};
    std::shared_ptr<AppCoordinator> coordinator;
};

TEST_F(AppCoordinatorTest, EverySeamIsFilledBeforeTheFirstFlowStarts) {
    // Empty, as after another test: the tabs are not what fills them.
    kestrova::installPlaceSearchSheetFactory(nullptr);
    // An empty record clears whatever an earlier coordinator in this process installed, so the
    // checks below cannot pass on leftovers.
    kestrova::installProfileHub({});
    kestrova::installShortlistFlows({});
    kestrova::installOnBoardingShortlistChildFlows({});
    kestrova::installSignupSteps({});
    // Construction alone has to fill them; start() is not called in this test.
    coordinator = std::make_shared<AppCoordinator>(window);
    // Onboarding's criteria steps run before the tabs: the place search and the shortlist step are there.
    EXPECT_TRUE(kestrova::isPlaceSearchInstalled());
    EXPECT_TRUE(kestrova::installedShortlistFlows().makeSubscriptionStep);
    EXPECT_TRUE(kestrova::installedOnBoardingShortlistChildFlows().languages);
    EXPECT_TRUE(kestrova::signupSteps().profileForm);
    EXPECT_TRUE(kestrova::profileHub().searchCriteriaFlow);
    EXPECT_TRUE(kestrova::profileHub().placeSearch);
}

TEST_F(AppCoordinatorTest, TheStartScreenShowsInTheKeyWindowAndRunsTheLaunchDecisionOnce) {
    // The version check's answer is held back: the launch decision's answer would replace the
    // start screen with the landing, at whatever moment it came.
    auto& server = platform.server();
    server.injectFault({.path = kConfigPath, .delay = std::chrono::minutes(10)});
    startApp();
    // The root is the navigation controller itself, with the start screen as the single entry on
    // its stack.
    EXPECT_EQ(window->rootViewController(), coordinator->navigationController);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(coordinator->navigationController->viewControllers().size(), 1u);
    // The request travels outside the main queue, so the test first waits for it and then drains
    // the queue. Only after that does the zero-timeout check for a second request mean something.
    ASSERT_TRUE(server.waitForArrivals(kConfigPath, 1, std::chrono::seconds(60)));
    mainQueue.runUntilIdle();
    EXPECT_TRUE(driver.exists("ic_kestrova"));
    EXPECT_FALSE(server.waitForArrivals(kConfigPath, 2, std::chrono::milliseconds(0))) << "one launch decision";
    ASSERT_TRUE(ui::UINavigationBar::appearance().standardAppearance);
    EXPECT_EQ(ui::UINavigationBar::appearance().backgroundColor, lumaform::uiColor(13));
}

TEST_F(AppCoordinatorTest, TheTwoFingerLongPressOpensTheMenuOnlyInARunWithTheDebugSetting) {
    holdLaunchDecisions();
    startApp();
    ASSERT_TRUE(started(1));
    mainQueue.runUntilIdle();
    ASSERT_FALSE(presented());
    // The setting changes after the app has started, here and again below, so the press must
    // follow its present value rather than the one at launch. With it off the gesture is still
    // recognised and simply presents nothing, whereas the one-finger press makes the driver throw.
    DebugMenuSetting::setEnabled(false);
    driver.performWindowGesture(ui::UIGestureRecognizer::Kind::longPress, 2);
    EXPECT_FALSE(presented());

    DebugMenuSetting::setEnabled(true);
    // One finger is no gesture of the window's.
    EXPECT_THROW(driver.performWindowGesture(ui::UIGestureRecognizer::Kind::longPress, 1), views::DriverError);
    EXPECT_FALSE(presented());
    driver.performWindowGesture(ui::UIGestureRecognizer::Kind::longPress, 2);
    auto menu = presented();
    ASSERT_TRUE(menu);
    EXPECT_EQ(driver.topLayer().title, std::optional<std::string>("DebugMenu"));
    // Pressing again while the menu (or anything else) is up opens nothing more.
    driver.performWindowGesture(ui::UIGestureRecognizer::Kind::longPress, 2);
    // Two checks are needed: the first shows that the menu was not replaced, the second that
    // nothing was stacked on top of it.
    EXPECT_EQ(presented(), menu);
    EXPECT_FALSE(menu->presentedViewController());
}

TEST_F(AppCoordinatorTest, NothingOpensOverAnAlertAlreadyPresented) {
    holdLaunchDecisions();
    startApp();
    ASSERT_TRUE(started(1));
    mainQueue.runUntilIdle();
    ASSERT_FALSE(presented());
    // With the setting on, the alert is the one thing left that can keep the menu from opening.
    DebugMenuSetting::setEnabled(true);
    auto alert = ui::UIAlertController::make("Title", "Message", ui::UIAlertController::Style::alert);
    coordinator->navigationController->present(alert, false);
    driver.performWindowGesture(ui::UIGestureRecognizer::Kind::longPress, 2);
    EXPECT_EQ(presented(), alert);
}

// A flow of the previous start, still listening for its own notifications.
class EarlierFlow : public kestrova::Coordinator {
public:
    // Nothing to do: the flow exists to be held as a child, so that its release can be observed.
    void start() override {}
    std::string typeName() const override { return "EarlierFlow"; }
};

TEST_F(AppCoordinatorTest, TheFirstEnvironmentChosenRestartsOnceEvenWhenItIsTheOneInForceAndReleasesTheOldFlow) {
    DebugMenuSetting::setEnabled(true);
    holdLaunchDecisions();
    startApp();
    ASSERT_TRUE(started(1));
    // Holding on to the first screen keeps its address from being reused, so the inequality at the
    // end of the loop really means another screen.
    const auto firstStartScreen = coordinator->navigationController->viewControllers().front();

    struct Case {
        const char* chosen;
        kestrova::NetworkEnvironment inForce;
    };
    // The order matters. Staging is already in force from the fixture, so the first case restarts
    // without any change of environment; production then makes a real change.
    const Case cases[] = {{"Staging", kestrova::NetworkEnvironment::staging},
                          {"Production", kestrova::NetworkEnvironment::production}};
    // Running total of starts: 1 for startApp(), 2 after choosing staging, 3 after choosing
    // production.
    std::size_t expected = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        auto earlier = std::make_shared<EarlierFlow>();
        coordinator->addChild(earlier);
        std::weak_ptr<EarlierFlow> released = earlier;
        // Dropping the local reference leaves the coordinator as the flow's owner, so the weak
        // pointer expires only if the restart lets the child go.
        earlier.reset();
        mainQueue.runUntilIdle();
        ASSERT_FALSE(presented());
        driver.performWindowGesture(ui::UIGestureRecognizer::Kind::longPress, 2);
        const auto menu = presented();
        ASSERT_TRUE(menu);
        // Picking an entry is what triggers the restart; the total is raised by one before
        // waiting, since arrivals are counted from the beginning and not per case.
        driver.pick(driver.get("debug_menu_environment"), c.chosen);
        ++expected;
        ASSERT_TRUE(started(expected));
        mainQueue.runUntilIdle();
        // Compares with the old menu instead of asking for nothing at all: what must be gone is
        // the menu that was used for the choice.
        EXPECT_NE(presented(), menu);
        EXPECT_EQ(kestrova::NetworkKit::environment(), c.inForce);
        EXPECT_FALSE(startedMoreThan(expected)) << "one start for one choice";
        EXPECT_TRUE(coordinator->childCoordinators.empty());
        // An empty child list is not enough, as a subscription or closure could still keep the
        // flow alive; the expired pointer rules that out.
        EXPECT_TRUE(released.expired());
        ASSERT_EQ(coordinator->navigationController->viewControllers().size(), 1u);
        EXPECT_NE(coordinator->navigationController->viewControllers().front(), firstStartScreen);
    }
}

TEST_F(AppCoordinatorTest, ARestartLeavesTheLinksOfTheRunBeforeBehind) {
    DebugMenuSetting::setEnabled(true);
    holdLaunchDecisions();
    startApp();
    ASSERT_TRUE(started(1));
    // Handled while the launch decision is still held, so the router has seen a link before the
    // restart takes place.
    env().router->handle(*foundation::URL::fromString("kestrova://action?type=saved"));
    mainQueue.runUntilIdle();
    driver.performWindowGesture(ui::UIGestureRecognizer::Kind::longPress, 2);
    ASSERT_TRUE(presented());
    driver.pick(driver.get("debug_menu_environment"), "Production");
    // The second arrival proves that the restart has happened; subscribing earlier would test the
    // router of a run still in progress.
    ASSERT_TRUE(started(2));
    mainQueue.runUntilIdle();

    std::vector<kestrova::NavigationAction> replayed;
    // This late subscriber takes the place of a restarted flow: an action the router had kept for
    // newcomers would end up in the list.
    auto late = env().router->action().sink([&](const kestrova::NavigationAction& action) { replayed.push_back(action); });
    EXPECT_TRUE(replayed.empty()) << "the restarted flows do not follow the earlier link again";
}

// Every field of the SDK's record reaches the event under its own key; an absent one stays absent.
TEST_F(AppCoordinatorTest, AnAttributionChangeIsTrackedWithEveryFieldOfItsRecord) {
    // The test keeps its own pointer to the SDK, so it can report an attribution from below while
    // the live client passes it upwards.
    auto sdk = std::make_shared<kestrova::AttributionSdk>();
    env().attributionClient = std::make_shared<kestrova::AttributionClient>(
        kestrova::AttributionClient::live(kestrova::AttributionClient::Environment::staging, sdk));
    // Replaces the fixture's silent analytics with one whose events can be read back, before the
    // coordinator is made.
    auto analytics = std::make_shared<testsupport::AnalyticsRecorder>();
    env().analytics = analytics;
    coordinator = std::make_shared<AppCoordinator>(window);
    // The coordinator already exists when the client starts and the report comes in, so its
    // listener is in place in time. The coordinator's own start() is not needed for tracking.
    env().attributionClient->start();
    kestrova::Attribution attribution;
    attribution.trackerToken = "tk";
    attribution.trackerName = "Campus Fair::autumn";
    attribution.network = "Campus Fair";
    attribution.campaign = "autumn";
    attribution.adgroup = "lyon";
    attribution.creative = "poster";
    attribution.clickLabel = "stand-12";
    attribution.adid = "5f2c9a0e8b7d4c1a";
    attribution.costType = "cpi";
    attribution.costAmount = 0.25;
    sdk->reportAttribution(attribution);
    mainQueue.runUntilIdle();
    const auto tracked = analytics->named("acquisition_adjust");
    // Fatal on a mismatch, because front() below must not be called on an empty list.
    ASSERT_EQ(tracked.size(), 1u);
    // Ten fields were set and ten keys are expected. The cost amount stays a number, 0.25, while
    // the others are text.
    const kestrova::TrackingData expected{{"tracker_token", std::string("tk")},
                                          {"tracker_name", std::string("Campus Fair::autumn")},
                                          {"network", std::string("Campus Fair")},
                                          {"campaign", std::string("autumn")},
                                          {"adgroup", std::string("lyon")},
                                          {"creative", std::string("poster")},
                                          {"click_label", std::string("stand-12")},
                                          {"adid", std::string("5f2c9a0e8b7d4c1a")},
                                          {"cost_type", std::string("cpi")},
                                          {"cost_amount", 0.25}};
    // Comparing the descriptions covers the whole record at once, so an extra key shows up as well
    // as a missing or changed one.
    EXPECT_EQ(kestrova::describe(tracked.front().data), kestrova::describe(expected)) << "no cost currency was reported, so none is sent";
}

}  // namespace
