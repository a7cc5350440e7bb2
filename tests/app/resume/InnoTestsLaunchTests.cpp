// The online-test launch against the local platform server: the signed-in page opens in the
// in-app browser and closing it ends the flow once; a sign-in that must be renewed asks to log
// out first; a page that cannot be built ends the flow rather than leaving it behind.
#include <gtest/gtest.h>

#include "app/resume/InnoTestsCoordinator.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/UIAlertController.h"
#include "tests/app/profile/ProfileTestSupport.h"

namespace {

using kestrova::InnoTest;
using kestrova::InnoTestsCoordinator;

// Follows a launch by two counters and one pointer: how often the flow ended, how often a logout
// was announced, and whether the flow is still held.
class InnoTestsLaunchTest : public profiletest::ProfileTest {
protected:
    InnoTestsLaunchTest() {
        foundation::NotificationCenter::defaultCenter()
            .publisher("logout")
            .sink([this](const foundation::Notification&) { ++logouts; })
            .store(observers);
        showRoot();
    }
    // The end callback both counts and drops the flow, so a null flow afterwards means that it
    // ended. The flow is stored before it starts, so the callback has the member to reset.
    void launch(const InnoTest& test) {
        flow = kestrova::makeInnoTestsFlow(test, nav, [this](kestrova::Coordinator&) {
            ++ended;
            flow.reset();
        });
        flow->start();
    }
    bool settles(const std::function<bool()>& condition) { return waitUntil(condition); }

    std::shared_ptr<InnoTestsCoordinator> flow;
    int ended = 0;
    int logouts = 0;
    reactive::SubscriptionBag observers;
};

TEST_F(InnoTestsLaunchTest, TheTestPageOpensSignedInAndClosingItEndsTheFlowOnce) {
    signInAs(testsupport::kDemoEmail);
    struct Case {
        InnoTest test;
        const char* path;
    };
    // The destination picks the page: taking a test leads to "/account", seeing a result leads to
    // "/last-results".
    for (const auto& c : {Case{InnoTest::orlenna(InnoTest::Destination::test), "/account"},
                          Case{InnoTest::tavin(InnoTest::Destination::result), "/last-results"}}) {
        SCOPED_TRACE(c.path);
        // The counter belongs to the fixture and not to the round, so without this the second case
        // would end at 2.
        ended = 0;
        launch(c.test);
        ASSERT_TRUE(settles([&] { return std::dynamic_pointer_cast<ui::SFSafariViewController>(nav->presentedViewController()) != nullptr; }));
        auto browser = std::dynamic_pointer_cast<ui::SFSafariViewController>(nav->presentedViewController());
        EXPECT_NE(browser->url().absoluteString().find(c.path), std::string::npos) << browser->url().absoluteString();
        // Showing the browser does not end the flow; only closing it does, which the next lines
        // check without any wait.
        EXPECT_EQ(ended, 0);
        driver.finishBrowser();
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(flow);
    }
}

TEST_F(InnoTestsLaunchTest, AnythingPresentedGoesBeforeTheCheck) {
    signInAs(testsupport::kDemoEmail);
    nav->present(views::UIHostingController::make(views::TextVerbatim("Sheet")), false);
    driver.settle();
    launch(InnoTest::orlenna(InnoTest::Destination::test));
    // Looked at right after the launch with no wait, so the sheet must go as the flow starts and
    // not when the page is ready.
    EXPECT_FALSE(nav->presentedViewController()) << "dismissed at once";
    ASSERT_TRUE(settles([&] { return std::dynamic_pointer_cast<ui::SFSafariViewController>(nav->presentedViewController()) != nullptr; }));
}

TEST_F(InnoTestsLaunchTest, ASignInToRenewAsksToLogOutAndCancelEndsTheFlow) {
    // Only the account differs from the first test: the same launch brings an alert here instead
    // of the browser.
    signInAs("oldscope@kestrova.test");
    launch(InnoTest::orlenna(InnoTest::Destination::test));
    ASSERT_TRUE(settles([&] { return std::dynamic_pointer_cast<ui::UIAlertController>(nav->presentedViewController()) != nullptr; }));
    auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(nav->presentedViewController());
    EXPECT_EQ(alert->title, "Sign in again");
    driver.answerAlert("Log out");
    EXPECT_EQ(logouts, 1);
    EXPECT_EQ(ended, 0) << "logging out does not end the flow";

    // The first flow never ended, so it is still held and this launch replaces it. The count is
    // still 0, and the Cancel below brings it to 1.
    launch(InnoTest::orlenna(InnoTest::Destination::test));
    ASSERT_TRUE(settles([&] { return std::dynamic_pointer_cast<ui::UIAlertController>(nav->presentedViewController()) != nullptr; }));
    driver.answerAlert("Cancel");
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::SFSafariViewController>(nav->presentedViewController()));
}

TEST_F(InnoTestsLaunchTest, APageThatCannotBeBuiltEndsTheFlow) {
    signInAs(testsupport::kDemoEmail);
    // No stored token: the signed-in page cannot be made.
    env().tokenKeychainAccessor->clearToken();
    launch(InnoTest::orlenna(InnoTest::Destination::test));
    // The end is awaited, and the next line checks that neither a browser nor an alert was left on
    // screen.
    ASSERT_TRUE(settles([&] { return ended == 1; }));
    EXPECT_FALSE(nav->presentedViewController());
}

}  // namespace
