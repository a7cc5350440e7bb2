/*
 * These tests check how a navigation controller moves through its stack: the appearance calls it
 * causes, what it tells its delegate, and when going back is allowed. Screens write their
 * callbacks into a shared log, while a delegate modelled on a coordinator keeps its own list of
 * events and decides from each did-show message whether its flow has ended. That decision compares
 * the current stack with the size recorded when the delegate was made, so it has to be created
 * before the flow pushes its first screen. Pops are driven from code, by the back button and by
 * the edge swipe.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "tests/platform/ui/Recorder.h"
#include "tests/support/VirtualMainQueue.h"

using ::testing::ElementsAre;
using namespace uitest;

namespace {

// A flow that pushes onto a shared navigation controller and ends when the user goes back
// past its first screen: the did-show rule coordinators use.
class PushedFlow : public ui::UINavigationControllerDelegate {
public:
    // Reads the size through `nav_` because the parameter has already been moved from. This relies
    // on `nav_` being declared before `initialCount_`, since members are initialized in
    // declaration order.
    explicit PushedFlow(std::shared_ptr<ui::UINavigationController> nav)
        : nav_(std::move(nav)), initialCount_(nav_->viewControllers().size()) {}
    int endings = 0;
    std::vector<std::string> events;

    void navigationControllerWillShow(ui::UINavigationController& nav, const std::shared_ptr<ui::UIViewController>& vc,
                                      bool) override {
        auto coordinator = nav.transitionCoordinator();
        // The casts are unchecked, so every screen on a stack with this delegate must be a
        // `RecordingController`. Without a coordinator or a "from" controller the text ends in
        // "none".
        events.push_back("will " + static_cast<RecordingController&>(*vc).name() + " from " +
                         (coordinator && coordinator->viewController(ui::UIViewControllerTransitionCoordinator::Key::from)
                              ? static_cast<RecordingController&>(
                                    *coordinator->viewController(ui::UIViewControllerTransitionCoordinator::Key::from))
                                    .name()
                              : "none"));
    }
    void navigationControllerDidShow(ui::UINavigationController& nav, const std::shared_ptr<ui::UIViewController>& vc,
                                     bool) override {
        events.push_back("did " + static_cast<RecordingController&>(*vc).name());
        // The coordinator is still available during did-show, and it is the only source here for
        // the screen being left.
        auto coordinator = nav.transitionCoordinator();
        if (!coordinator) return;
        auto from = coordinator->viewController(ui::UIViewControllerTransitionCoordinator::Key::from);
        if (!from) return;
        auto stack = nav.viewControllers();
        // If the screen being left is still on the stack, it was covered by a push and not popped,
        // so the flow goes on.
        if (std::find(stack.begin(), stack.end(), from) != stack.end()) return;
        // Only an exact match ends the flow. With a recorded size of 1, popping from 3 to 2 does
        // nothing and popping from 2 to 1 counts one ending.
        if (stack.size() != initialCount_) return;
        ++endings;
    }

private:
    std::shared_ptr<ui::UINavigationController> nav_;
    size_t initialCount_;
};

class NavigationTest : public ::testing::Test {
protected:
    dispatch::VirtualMainQueue mainQueue;
    Log log = makeLog();
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<RecordingController> home = RecordingController::make("home", log);
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make(home);

    void SetUp() override {
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Drops the entries from showing the home screen, so each test's log starts with its own
        // first navigation.
        log->clear();
    }
    std::shared_ptr<RecordingController> screen(const std::string& name) { return RecordingController::make(name, log); }
};

TEST_F(NavigationTest, PushAndPopRunAppearanceAndDelegateInPlatformOrder) {
    auto flow = std::make_shared<PushedFlow>(nav);
    nav->delegate = flow;
    auto details = screen("details");
    nav->pushViewController(details, true);
    EXPECT_THAT(*log, ElementsAre("home.willDisappear", "details.didLoad", "details.willAppear", "home.didDisappear",
                                  "details.didAppear"));
    EXPECT_THAT(flow->events, ElementsAre("will details from home", "did details"));
    EXPECT_EQ(details->navigationController(), nav);
    // Checked after an animated push with no wait in between, so the whole transition is expected
    // to be over when the call returns.
    EXPECT_EQ(nav->transitionCoordinator(), nullptr) << "the coordinator lives only during the transition";

    log->clear();
    EXPECT_EQ(nav->popViewController(true), details);
    EXPECT_THAT(*log, ElementsAre("details.willDisappear", "home.willAppear", "details.didDisappear", "home.didAppear"));
    EXPECT_EQ(details->parent(), nullptr);
    // Popping the last screen returns null instead of emptying the stack.
    EXPECT_EQ(nav->popViewController(true), nullptr) << "the root is never popped";
}

TEST_F(NavigationTest, FlowEndsOnceWhenTheUserReturnsToTheStackItFound) {
    auto flow = std::make_shared<PushedFlow>(nav);
    nav->delegate = flow;
    nav->pushViewController(screen("a"), true);
    nav->pushViewController(screen("b"), true);
    nav->pushViewController(screen("c"), true);
    EXPECT_EQ(flow->endings, 0) << "pushes keep the flow going";

    // The stack now holds four controllers. This pop leaves three, the back button two, and the
    // swipe one, which is the recorded size; each way back reaches the same delegate rule.
    nav->popViewController(true);
    EXPECT_EQ(flow->endings, 0) << "still deeper than the recorded stack";
    EXPECT_TRUE(nav->tapBackButton());
    EXPECT_EQ(flow->endings, 0);
    EXPECT_TRUE(nav->performBackGesture());
    EXPECT_EQ(flow->endings, 1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // With only the root left the gesture is refused, and the unchanged count shows that the
    // refusal does not end the flow a second time.
    EXPECT_FALSE(nav->performBackGesture());
    EXPECT_EQ(flow->endings, 1);
}

TEST_F(NavigationTest, PopToRootFromDeepInsideEndsTheFlow) {
    nav->pushViewController(screen("list"), false);
    auto flow = std::make_shared<PushedFlow>(nav);  // recorded stack of two
    nav->delegate = flow;
    nav->pushViewController(screen("x"), true);
    nav->pushViewController(screen("y"), true);
    // Index 1 is "list", the top screen when the flow was made. Removing both x and y in one pop
    // takes the stack from four to two, which counts as a single ending.
    nav->popToViewController(nav->viewControllers()[1], true);
    EXPECT_EQ(flow->endings, 1);
    // This pops "list" and leaves one controller, fewer than the two recorded, so the size test
    // fails.
    nav->popToRootViewController(true);
    EXPECT_EQ(flow->endings, 1) << "leaving past the recorded stack is not the flow's end";
}

TEST_F(NavigationTest, BackButtonFollowsBarAndItemSettings) {
    EXPECT_FALSE(nav->showsBackButton());
    auto next = screen("next");
    nav->pushViewController(next, false);
    EXPECT_TRUE(nav->showsBackButton());
    next->navigationItem().hidesBackButton = true;
    // The tap is refused and pops nothing, so `next` stays on top for the checks that follow.
    EXPECT_FALSE(nav->tapBackButton());
    next->navigationItem().hidesBackButton = false;
    nav->setNavigationBarHidden(true, false);
    EXPECT_FALSE(nav->tapBackButton());
    // This swipe really pops `next`. Another screen is pushed below so that the last refusal comes
    // from the disabled gesture and not from standing at the root.
    EXPECT_TRUE(nav->performBackGesture()) << "the edge swipe works without the bar";
    nav->interactivePopGestureEnabled = false;
    nav->pushViewController(screen("again"), false);
    EXPECT_FALSE(nav->performBackGesture());
}

TEST_F(NavigationTest, SetViewControllersReplacesTheStackAndOnlyTheTopAppears) {
    auto a = screen("a"), b = screen("b");
    // The first `a` is dropped in favour of the last one, so the stack becomes b, a.
    nav->setViewControllers({a, b, a}, false);
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "a controller stands once, at its last place";
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_THAT(*log, ElementsAre("home.willDisappear", "a.didLoad", "a.willAppear", "home.didDisappear", "a.didAppear"));
    EXPECT_EQ(home->parent(), nullptr);
    EXPECT_FALSE(b->isViewLoaded()) << "controllers below the top are not loaded";
}

TEST_F(NavigationTest, PresentedControllerIsTheVisibleOne) {
    auto modal = screen("modal");
    home->present(modal, true);
    EXPECT_EQ(nav->visibleViewController(), modal);
    // `home` made the call, yet the modal names the navigation controller as its presenter, while
    // `home` still reports the modal as presented.
    EXPECT_EQ(modal->presentingViewController(), nav) << "the container presents for its children";
    EXPECT_EQ(home->presentedViewController(), modal);
}

}  // namespace
