// The one presenting call and the signed-in app's presentations while a sheet is up: the
// expired-session alert, the push-permission offer, and a link back to the tabs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ABTesting/ABTesting.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/core/Presentation.h"
#include "app/core/SessionManager.h"
#include "app/shell/AppSeams.h"
#include "app/shell/MainCoordinator.h"
#include "app/shortlist/ShortlistEnabledCoordinator.h"
#include "clients/Localization/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/notifications/UNUserNotificationCenter.h"
#include "platform/reactive/Empty.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/Primitives.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"

using kestrova::MainCoordinator;
using kestrova::NavigationAction;

namespace {

// What a sheet's owner hears when its sheet goes away without its own close.
class DismissalRecorder : public ui::UIAdaptivePresentationControllerDelegate {
public:
    void presentationControllerDidDismiss(ui::UIPresentationController&) override { ++dismissals; }
    int dismissals = 0;
};

class PresentationTest : public testsupport::AppEnvironmentTest {
protected:
    PresentationTest() {
        // The jobs tab refreshes these at creation; without a signed-in student they would be
        // rejected and show the expired-session alert over every test.
        env().services->userProfile.syncInnoTests = [] {
            return reactive::Empty<reactive::Unit>().eraseToAnyPublisher();
        };
        env().services->jobs.syncSavedJobads = [] { return reactive::Empty<reactive::Unit>().eraseToAnyPublisher(); };
    }
    ~PresentationTest() override { notifications::UNUserNotificationCenter::current().resetAuthorization(); }

    std::shared_ptr<MainCoordinator> startMainFlow() {
        kestrova::installAppSeams();
        auto main = MainCoordinator::make(nav, window, kestrova::HomeViewContainerViewModel::TabIndex::home);
        kestrova::Coordinator::whenFlowEnds(*main, [this](MainCoordinator&) { ++logouts; });
        main->start();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
        return main;
    }
    // A sheet over the tabs, as a screen's own sheet or a flow's would be, whose owner records what it hears.
    std::shared_ptr<ui::UIViewController> presentSheet() {
        auto sheet = lumaform::HostingScreenController::make(views::TextVerbatim("A sheet over the tabs"));
        sheet->presentationController()->delegate = sheetOwner;
        nav->present(sheet, false);
        driver.settle();
        return sheet;
    }
    std::vector<logging::LogEntry> warnings(const std::string& label) const {
        std::vector<logging::LogEntry> found;
        for (const auto& entry : probe.logs->entries(logging::Level::warning)) {
            if (entry.label == label) found.push_back(entry);
        }
        return found;
    }

    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
    std::shared_ptr<DismissalRecorder> sheetOwner = std::make_shared<DismissalRecorder>();
    int logouts = 0;
};

}  // namespace

TEST_F(PresentationTest, ThePresentingCallGoesOverTheTopMostScreenAndLogsWhatItCouldNotShow) {
    startMainFlow();
    const auto sheet = presentSheet();
    const auto browser =
        std::make_shared<ui::SFSafariViewController>(*foundation::URL::fromString("https://www.kestrova.test/"));
    ASSERT_TRUE(kestrova::presentOnTop(*nav, browser, "PresentationTest"));
    EXPECT_EQ(browser->presentingViewController(), sheet) << "over the sheet, not lost under it";

    // Asked of a screen inside the tabs, it still goes over everything.
    const auto alert = ui::UIAlertController::make("", "On top");
    ASSERT_TRUE(kestrova::presentOnTop(*nav->viewControllers().front(), alert, "PresentationTest"));
    EXPECT_EQ(alert->presentingViewController(), browser);
    EXPECT_TRUE(warnings("PresentationTest").empty());

    // A controller on screen already cannot be shown twice: the caller hears it, and it is logged.
    bool completed = false;
    EXPECT_FALSE(kestrova::presentOnTop(*nav, browser, "PresentationTest", true, [&] { completed = true; }));
    EXPECT_FALSE(completed);
    const auto logged = warnings("PresentationTest");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].message, "Presentation could not be shown");
    EXPECT_EQ(logged[0].metadata.at("controller").description(), "SFSafariViewController");
}

TEST_F(PresentationTest, TheExpiredSessionAlertShowsOverASheetAndItsOkLogsOutWithTheSheetGone) {
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    auto main = startMainFlow();
    presentSheet();

    foundation::NotificationCenter::defaultCenter().post("unauthorized_Error");
    driver.settle();
    const auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(driver.topController());
    ASSERT_TRUE(alert) << "the alert is on screen, over the sheet";
    EXPECT_EQ(alert->message, env().localization->localize("expired_session_message"));

    driver.answerAlert(alert->actions().front()->title);
    mainQueue.runUntilIdle();
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(env().sessionManager->sessionSubject.value().state.kind(), kestrova::Session::State::Kind::loggedOut);
    EXPECT_EQ(nav->presentedViewController(), nullptr) << "nothing of the signed-in app stays over what comes next";
    EXPECT_EQ(sheetOwner->dismissals, 1) << "the sheet's owner hears that it went";
}

TEST_F(PresentationTest, ThePushPermissionOfferShowsOverASheetUpWhenTheFirstJobDetailsFlowEnds) {
    kestrova::Variant variant;
    variant.name = "display_after_first_job_ad";
    variant.enabled = true;
    *env().abTesting =
        kestrova::ABTesting::mock({}, {{kestrova::ABTesting::Key::pushNotificationPrompt, variant}}, nullptr);
    notifications::UNUserNotificationCenter::current().resetAuthorization();
    auto main = startMainFlow();
    presentSheet();

    auto child = std::make_shared<MainCoordinator>(nav, window, kestrova::HomeViewContainerViewModel::TabIndex::home);
    main->addChild(child);
    mainQueue.runUntilIdle();
    const std::size_t delayedBefore = dispatch::MainQueue::pendingCount();
    main->jobDetailsCoordinatorDidFinish(*child);
    // The status comes from the notification centre's own queue, then waits 0.3 s on the main clock.
    ASSERT_TRUE(
        mainQueue.runUntil([delayedBefore] { return dispatch::MainQueue::pendingCount() > delayedBefore; }, 30));
    mainQueue.advance(0.31);
    driver.settle();
    EXPECT_TRUE(driver.exists("notification_authorization_button_title"))
        << "offered over the sheet, not lost under it";
}

TEST_F(PresentationTest, ALinkBackToTheTabsTakesDownWhatIsPresentedAndEndsTheFlowsShownAsSheets) {
    auto main = startMainFlow();
    // A flow shown as a sheet (its own end heard through its presentation), and a screen's sheet over it.
    auto enabled = kestrova::makeShortlistEnabledFlow(
        nav, window,
        [&main](kestrova::ShortlistEnabledCoordinator& ended) { main->shortlistEnabledCoordinatorDidFinish(ended); });
    main->addChild(enabled);
    enabled->start();
    const auto sheet = lumaform::HostingScreenController::make(views::TextVerbatim("A sheet over the flow"));
    sheet->presentationController()->delegate = sheetOwner;
    ASSERT_TRUE(kestrova::presentOnTop(*nav, sheet, "PresentationTest"));
    driver.settle();
    ASSERT_EQ(sheet->presentingViewController(), enabled->flowNavigationController);

    env().router->navigate(NavigationAction::feed());
    mainQueue.runUntilIdle();
    driver.settle();
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(sheetOwner->dismissals, 1);
    EXPECT_EQ(main->firstChild<kestrova::ShortlistEnabledCoordinator>(), nullptr) << "the sheet's flow ended with it";
}
