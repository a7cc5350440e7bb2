// The main flow opens shortlist offers the router asks for: a loaded record (a feed card, the
// applied list) at once, an id (a link, a notification) once the platform has sent the record,
// with the answer the link asked for; the flow leaves the main flow's children when it ends.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "NavigationRouter/NavigationRouter.h"
#include "app/shell/AppSeams.h"
#include "app/shell/MainCoordinator.h"
#include "app/shortlist/ShortlistDetailsCoordinator.h"
#include "tests/app/shortlist/ShortlistTestSupport.h"

namespace {

using kestrova::NavigationAction;
using kestrova::ShortlistRoutingData;

class ShortlistRoutesTest : public shortlisttest::ShortlistTest {
protected:
    std::shared_ptr<kestrova::MainCoordinator> startMainFlow() {
        // As the app coordinator has them before any flow starts.
        kestrova::installAppSeams();
        auto main = kestrova::MainCoordinator::make(nav, window, kestrova::HomeViewContainerViewModel::TabIndex::home);
        main->start();
        showWindow();
        return main;
    }
};

TEST_F(ShortlistRoutesTest, TheMainFlowOpensTheOffersTheRouterAsksFor) {
    const auto pending = pendingShortlists();
    auto main = startMainFlow();
    platform.server().clearRequestLog();

    env().router->navigate(NavigationAction::shortlist(ShortlistRoutingData::object(pending.at(0)), std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2; }, 30));
    EXPECT_NE(main->firstChild<kestrova::ShortlistDetailsCoordinator>(), nullptr);
    EXPECT_TRUE(driver.exists("I'm interested"));
    driver.back();
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 1; }, 30));
    EXPECT_EQ(main->firstChild<kestrova::ShortlistDetailsCoordinator>(), nullptr) << "the ended flow is removed";

    env().router->navigate(NavigationAction::shortlist(ShortlistRoutingData::id(pending.at(1).id, std::nullopt),
                                                       kestrova::ShortlistAction::refuse));
    ASSERT_TRUE(waitUntil([&] { return requests(shortlisttest::kReject) == 1; }, 30));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

}  // namespace
