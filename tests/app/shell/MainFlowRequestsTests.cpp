// The calls the signed-in main flow makes as it opens, against the local platform: each once, and
// side by side where nothing orders them (the feed's first page, the online-test results and the
// saved job ids the jobs tab refreshes).
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/HomeViewContainerViewModel.h"
#include "app/shell/AppSeams.h"
#include "app/shell/MainCoordinator.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace {

class MainFlowRequestsTest : public testsupport::AppEnvironmentTest {
protected:
    MainFlowRequestsTest() { env().analytics = std::make_shared<shelltest::TrackingRecorder>(); }
};

TEST_F(MainFlowRequestsTest, TheFeedsFirstPageDoesNotHoldBackTheTabsRefreshes) {
    auto& server = platform.server();
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    const std::string feed = "/kestrova.mobile.v1/MobileService/GetAdFeed";
    const std::vector<std::string> beside{"/kestrova.mobile.v2/MobileService/GetOrlennaResult",
                                          "/kestrova.mobile.v2/MobileService/GetTavinResult",
                                          "/kestrova.mobile.v1/MobileService/ListSavedActiveJobAdsIds"};
    server.injectFault({.path = feed, .delay = std::chrono::minutes(10)});

    // As the app coordinator has them before any flow starts.
    kestrova::installAppSeams();
    auto main = kestrova::MainCoordinator::make(ui::UINavigationController::make(), ui::UIWindow::make(),
                                                kestrova::HomeViewContainerViewModel::TabIndex::home);
    main->start();
    for (const auto& path : beside) {
        EXPECT_TRUE(server.waitForAnswers(path, 1, std::chrono::seconds(60))) << path << " waited for the feed";
    }
    ASSERT_TRUE(server.waitForArrivals(feed, 1, std::chrono::seconds(60)));
    EXPECT_TRUE(server.requests(feed).empty()) << "the first page is still held back";
    mainQueue.runUntilIdle();
    for (const auto& path : beside) EXPECT_EQ(server.requests(path).size(), 1u) << path;
    EXPECT_FALSE(server.waitForArrivals(feed, 2, std::chrono::milliseconds(0))) << "one first page";
}

}  // namespace
