#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/Backport.h"
#include "app/core/Coordinator.h"
#include "app/core/PushedFlow.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/views/Primitives.h"
#include "tests/support/ScreenFixture.h"

namespace {

// A flow as the pushing coordinators write it: it pushes its first screen and counts its ends.
class PushingFlow : public kestrova::Coordinator, public kestrova::PushedFlow {
public:
    explicit PushingFlow(std::shared_ptr<ui::UINavigationController> nav) : PushedFlow(std::move(nav)) {}
    void start() override {
        becomeNavigationDelegate(std::dynamic_pointer_cast<PushedFlow>(shared_from_this()));
        first = lumaform::HostingScreenController::make(views::Text("flow first"));
        flowNavigationController->pushViewController(first, true);
    }
    std::string typeName() const override { return "PushingFlow"; }
    std::shared_ptr<lumaform::HostingScreenController> first;
    int ends = 0;

protected:
    void flowDidEnd() override { ++ends; }
};

class ScreenHostingTest : public ScreenTest {
protected:
    std::shared_ptr<views::UIHostingController> root = show(views::Text("tabs"));
};

std::shared_ptr<ui::UIViewController> screen(const std::string& text) {
    return lumaform::HostingScreenController::make(views::Text(text));
}

}  // namespace

TEST_F(ScreenHostingTest, APushedFlowEndsOnceWhenThePopsBringTheStackBackToWhereItBegan) {
    auto flow = std::make_shared<PushingFlow>(nav);
    flow->start();
    EXPECT_EQ(flow->initialViewControllersCount(), 1u);
    auto second = screen("flow second");
    nav->pushViewController(second, true);
    nav->pushViewController(screen("flow third"), true);
    EXPECT_EQ(flow->ends, 0) << "pushes inside the flow";

    nav->popToViewController(flow->first, true);
    EXPECT_EQ(flow->ends, 0) << "still deeper than the recorded stack";

    driver.back();
    EXPECT_EQ(flow->ends, 1);
    EXPECT_TRUE(flow->hasEnded());

    nav->pushViewController(screen("elsewhere"), true);
    driver.back();
    EXPECT_EQ(flow->ends, 1) << "an ended flow is not ended again";
}

TEST_F(ScreenHostingTest, APopToTheRootPastTheParentFlowsScreensEndsTheInnerFlowToo) {
    nav->pushViewController(screen("parent flow"), false);
    auto flow = std::make_shared<PushingFlow>(nav);
    flow->start();
    EXPECT_EQ(flow->initialViewControllersCount(), 2u);
    nav->popToRootViewController(true);
    EXPECT_EQ(flow->ends, 1);
}

TEST_F(ScreenHostingTest, TheMostRecentFlowIsTheDelegate) {
    auto outer = std::make_shared<PushingFlow>(nav);
    outer->start();
    auto inner = std::make_shared<PushingFlow>(nav);
    inner->start();
    driver.back();
    EXPECT_EQ(inner->ends, 1);
    EXPECT_EQ(outer->ends, 0) << "the outer flow is not the delegate any more";
}

TEST_F(ScreenHostingTest, ControllersWhoseViewsShareAClassShareOneKeyboardIgnoringClass) {
    auto first = lumaform::HostingScreenController::make(views::Text("one"));
    auto second = lumaform::HostingScreenController::make(views::Text("two"));
    auto untouched = lumaform::HostingScreenController::make(views::Text("three"));
    first->disableKeyboardAvoidance();
    second->disableKeyboardAvoidance();
    second->disableKeyboardAvoidance();

    EXPECT_EQ(first->view()->runtimeClassName(), "UIView_IgnoresKeyboard");
    EXPECT_EQ(second->view()->runtimeClassName(), "UIView_IgnoresKeyboard");
    EXPECT_EQ(untouched->view()->runtimeClassName(), "UIView");
    EXPECT_TRUE(first->isKeyboardAvoidanceDisabled());
    EXPECT_FALSE(untouched->isKeyboardAvoidanceDisabled());
    const auto classes = views::UIHostingController::keyboardIgnoringClasses();
    EXPECT_EQ(std::count(classes.begin(), classes.end(), "UIView_IgnoresKeyboard"), 1);
}

TEST_F(ScreenHostingTest, BackportSetsTheNavigationBarsVisibility) {
    nav->setNavigationBarHidden(true, false);
    nav->pushViewController(
        lumaform::HostingScreenController::make(kestrova::Backport(views::Text("shown bar")).navigationBarHidden(false)),
        false);
    driver.settle();
    EXPECT_FALSE(nav->isNavigationBarHidden());
    nav->pushViewController(
        lumaform::HostingScreenController::make(kestrova::Backport(views::Text("hidden bar")).navigationBarHidden(true)),
        false);
    driver.settle();
    EXPECT_TRUE(nav->isNavigationBarHidden());
}
