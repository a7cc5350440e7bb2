/*
 * Checks how a pushed flow learns that it is over and how the one hosting call places a screen. A
 * flow notes the depth of the navigation stack before its first push, becomes the navigation
 * delegate, and ends once when a pop brings the stack back to that depth or below. Flows started
 * on top of each other form a chain of delegates, each giving the role back to the one before it.
 * The later tests cover placement, the window handed to a screen, keyboard avoidance and the
 * navigation bar.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/core/Backport.h"
#include "app/core/Coordinator.h"
#include "app/core/PushedFlow.h"
#include "app/core/ScreenHosting.h"
#include "app/core/WindowKey.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/views/Primitives.h"
#include "platform/views/State.h"
#include "tests/support/ScreenFixture.h"

namespace {

// A flow as the pushing coordinators write it: it pushes its first screen and counts its ends.
class PushingFlow : public kestrova::Coordinator, public kestrova::PushedFlow {
public:
    // A flow must be owned by a shared_ptr before start() is called, because start() uses
    // shared_from_this().
    explicit PushingFlow(std::shared_ptr<ui::UINavigationController> nav) : PushedFlow(std::move(nav)) {}
    void start() override {
        // Taking the delegate role comes before the push, so the recorded depth leaves out the
        // flow's own first screen. The cast goes across to the other base class and shares
        // ownership with the original pointer.
        becomeNavigationDelegate(std::dynamic_pointer_cast<PushedFlow>(shared_from_this()));
        first = lumaform::HostingScreenController::make(views::Text("flow first"));
        flowNavigationController->pushViewController(first, true);
    }
    std::string typeName() const override { return "PushingFlow"; }
    std::shared_ptr<lumaform::HostingScreenController> first;
    int ends = 0;

protected:
    // A count rather than a flag, so that a flow ended twice would show.
    void flowDidEnd() override { ++ends; }
};

// A coordinator that shows what the test asks, through the one hosting call.
class ShowingCoordinator : public kestrova::Coordinator {
public:
    void start() override {}
    std::string typeName() const override { return "ShowingCoordinator"; }
    using Coordinator::show;
};

// A delegate that was there before the flows: it counts the transitions it hears.
class CountingDelegate : public ui::UINavigationControllerDelegate {
public:
    void navigationControllerDidShow(ui::UINavigationController&, const std::shared_ptr<ui::UIViewController>&, bool) override {
        ++shown;
    }
    int shown = 0;
};

// The root is shown before each test body runs, so the stack starts at one screen and a flow
// started straight away records a depth of 1.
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
    // Only the tabs screen counts, although the flow's first screen is already on the stack. The
    // two pushes below take the stack from 2 to 4.
    EXPECT_EQ(flow->initialViewControllersCount(), 1u);
    auto second = screen("flow second");
    nav->pushViewController(second, true);
    nav->pushViewController(screen("flow third"), true);
    EXPECT_EQ(flow->ends, 0) << "pushes inside the flow";

    // The stack drops from 4 to 2, which is still above the recorded 1.
    nav->popToViewController(flow->first, true);
    EXPECT_EQ(flow->ends, 0) << "still deeper than the recorded stack";

    // From 2 to 1: the recorded depth is reached and the flow ends.
    driver.back();
    EXPECT_EQ(flow->ends, 1);
    EXPECT_TRUE(flow->hasEnded());

    // This goes to 2 and back to 1, the very change that ended the flow before.
    nav->pushViewController(screen("elsewhere"), true);
    driver.back();
    EXPECT_EQ(flow->ends, 1) << "an ended flow is not ended again";
}

TEST_F(ScreenHostingTest, APopToTheRootPastTheParentFlowsScreensEndsTheInnerFlowToo) {
    nav->pushViewController(screen("parent flow"), false);
    auto flow = std::make_shared<PushingFlow>(nav);
    flow->start();
    EXPECT_EQ(flow->initialViewControllersCount(), 2u);
    // The stack falls from 3 to 1 and never stops at the recorded 2, so a depth below the recorded
    // one has to end the flow as well.
    nav->popToRootViewController(true);
    EXPECT_EQ(flow->ends, 1);
}

TEST_F(ScreenHostingTest, TheMostRecentFlowIsTheDelegate) {
    auto outer = std::make_shared<PushingFlow>(nav);
    outer->start();
    auto inner = std::make_shared<PushingFlow>(nav);
    inner->start();
    // The stack goes from 3 to 2. That is the inner flow's recorded depth, while the outer one
    // recorded 1 and still has its screen.
    driver.back();
    EXPECT_EQ(inner->ends, 1);
    EXPECT_EQ(outer->ends, 0) << "the outer flow is not the delegate any more";
}

TEST_F(ScreenHostingTest, AnEndedFlowHandsTheDelegateBackAndPassesItsLastTransitionOn) {
    auto before = std::make_shared<CountingDelegate>();
    // The navigation controller holds its delegate weakly, so the local pointers keep this
    // delegate and the flows alive.
    nav->delegate = before;
    auto outer = std::make_shared<PushingFlow>(nav);
    outer->start();
    auto inner = std::make_shared<PushingFlow>(nav);
    inner->start();
    EXPECT_EQ(nav->delegate.lock(), inner);
    // Taken after both flows have started, so that only transitions from the pops below are
    // counted.
    const int heardBefore = before->shown;

    driver.back();
    EXPECT_EQ(nav->delegate.lock(), outer) << "the inner flow gave the delegate back";
    driver.back();
    EXPECT_EQ(outer->ends, 1);
    EXPECT_EQ(nav->delegate.lock(), before);
    // Two pops add one: the pop that ended the inner flow stops at the outer flow, which is still
    // running, and the pop that ended the outer flow is passed down.
    EXPECT_EQ(before->shown, heardBefore + 1) << "the delegate under both heard the transition that ended the outer flow";

    auto third = std::make_shared<PushingFlow>(nav);
    third->start();
    nav->popToRootViewController(true);
    EXPECT_EQ(third->ends, 1);
    EXPECT_EQ(nav->delegate.lock(), before);
}

TEST_F(ScreenHostingTest, APopPastTwoFlowsEndsBoth) {
    auto outer = std::make_shared<PushingFlow>(nav);
    outer->start();
    auto inner = std::make_shared<PushingFlow>(nav);
    inner->start();
    // One pop takes the stack from 3 to 1. The inner flow recorded 2 and the outer one 1, so both
    // are over, and the inner one has to pass the transition on for the outer one to hear it.
    nav->popToRootViewController(true);
    EXPECT_EQ(inner->ends, 1);
    EXPECT_EQ(outer->ends, 1);
}

TEST_F(ScreenHostingTest, TheHostingCallPlacesTheScreenWithTheWindowAndKeyboardAsked) {
    // Shows on screen whether the environment carries a window. The key's value is a weak pointer,
    // so lock() gives null when none was set.
    struct WindowReader {
        views::Environment<kestrova::WindowKey::Value> window{views::EnvironmentKey<kestrova::WindowKey>{}};
        views::Node body() const {
            return views::TextVerbatim(window->value.lock() ? "has window" : "no window").accessibilityIdentifier("reader");
        }
    };
    auto coordinator = std::make_shared<ShowingCoordinator>();
    auto pushed = coordinator->show(*nav, views::Node(WindowReader{}), kestrova::ScreenHosting::push().inWindow(window));
    driver.settle();
    EXPECT_EQ(nav->topViewController(), pushed);
    EXPECT_EQ(driver.find("reader")->text(), "has window");
    EXPECT_TRUE(pushed->isKeyboardAvoidanceDisabled()) << "avoidance is off unless asked";
    // The same view without inWindow(): the window given to the earlier screen does not carry over
    // to this one.
    coordinator->show(*nav, views::Node(WindowReader{}));
    driver.settle();
    EXPECT_EQ(driver.find("reader")->text(), "no window");

    auto avoiding = coordinator->show(*nav, views::Text("avoiding"), kestrova::ScreenHosting::push().avoidingKeyboard());
    EXPECT_EQ(nav->topViewController(), avoiding);
    EXPECT_FALSE(avoiding->isKeyboardAvoidanceDisabled());

    int configured = 0;
    auto root = coordinator->show(*nav, views::Text("root"),
                                  kestrova::ScreenHosting::stackRoot().withoutAnimation().configured(
                                      [&configured](lumaform::HostingScreenController&) { ++configured; }));
    driver.settle();
    // The stack held the tabs, two readers and the avoiding screen, and stackRoot replaces all
    // four with one.
    EXPECT_EQ(nav->viewControllers(), std::vector<std::shared_ptr<ui::UIViewController>>{root});
    EXPECT_GE(configured, 1) << "the configuration runs when the screen appears";

    // The call returns the hosted screen, not the navigation controller wrapped around it, so the
    // wrapper is fetched from what is presented.
    auto sheet = coordinator->show(*nav, views::Text("sheet"), kestrova::ScreenHosting::presentInNavigationController());
    auto presented = std::dynamic_pointer_cast<ui::UINavigationController>(nav->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->topViewController(), sheet);
    // The sheet goes without animation, so the next presentation starts from a controller that
    // presents nothing.
    nav->dismiss(false);

    auto modal = coordinator->show(*nav, views::Text("modal"), kestrova::ScreenHosting::present());
    EXPECT_EQ(nav->presentedViewController(), modal);
}

TEST_F(ScreenHostingTest, ControllersWhoseViewsShareAClassShareOneKeyboardIgnoringClass) {
    auto first = lumaform::HostingScreenController::make(views::Text("one"));
    auto second = lumaform::HostingScreenController::make(views::Text("two"));
    auto untouched = lumaform::HostingScreenController::make(views::Text("three"));
    first->disableKeyboardAvoidance();
    second->disableKeyboardAvoidance();
    // Disabling twice must not derive a class from the derived one, so the name below carries a
    // single suffix.
    second->disableKeyboardAvoidance();

    EXPECT_EQ(first->view()->runtimeClassName(), "UIView_IgnoresKeyboard");
    EXPECT_EQ(second->view()->runtimeClassName(), "UIView_IgnoresKeyboard");
    EXPECT_EQ(untouched->view()->runtimeClassName(), "UIView");
    EXPECT_TRUE(first->isKeyboardAvoidanceDisabled());
    EXPECT_FALSE(untouched->isKeyboardAvoidanceDisabled());
    const auto classes = views::UIHostingController::keyboardIgnoringClasses();
    // The list belongs to the class and not to a controller, so the test counts this one name
    // instead of checking the list's size.
    EXPECT_EQ(std::count(classes.begin(), classes.end(), "UIView_IgnoresKeyboard"), 1);
}

TEST_F(ScreenHostingTest, BackportSetsTheNavigationBarsVisibility) {
    // The bar starts hidden, so seeing it shown proves that the first pushed screen changed it.
    // The second screen then turns it the other way.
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
