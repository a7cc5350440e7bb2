/*
 * Checks view layout, recorded animations, coordinate conversion and image rendering against exact
 * numbers. TabContainer builds a small tab screen in viewDidLoad, and ViewLayoutTest puts it
 * inside a navigation controller in a window and lays it out before the test body runs, so its
 * tests start from finished frames on a 390 by 844 screen. They read those frames, or change a
 * constraint and read them again. An animation's completion stays on the virtual main queue until
 * the test runs that queue. The layout and image tests at the end need no window and build their
 * own objects.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UIWindow.h"
#include "tests/support/VirtualMainQueue.h"

namespace {

// A container in the manner of the app's tab screen: a tab bar pinned to the safe area, a
// 2-point indicator over the selected tab moved by a spring animation, a child screen above.
class TabContainer : public ui::UIViewController {
public:
    std::shared_ptr<ui::UITabBar> tabBar = std::make_shared<ui::UITabBar>();
    std::shared_ptr<ui::UIView> indicator = std::make_shared<ui::UIView>();
    // Kept apart from the other constraints because select() changes its constant to move the
    // indicator.
    std::shared_ptr<ui::NSLayoutConstraint> indicatorLeading;
    std::shared_ptr<ui::UIViewController> screen = std::make_shared<ui::UIViewController>();

    void viewDidLoad() override {
        auto v = view();
        v->addSubview(tabBar);
        // No height is stated here. The bar brings its own 49 points, so with a 34-point bottom
        // inset its top lands at 844 - 34 - 49 = 761.
        ui::NSLayoutConstraint::activate({
            tabBar->bottomAnchor().constraint(v->safeAreaLayoutGuide().bottomAnchor()),
            tabBar->leadingAnchor().constraint(v->safeAreaLayoutGuide().leadingAnchor()),
            tabBar->trailingAnchor().constraint(v->safeAreaLayoutGuide().trailingAnchor()),
        });
        std::vector<std::shared_ptr<ui::UITabBarItem>> items;
        for (int i = 0; i < 4; ++i) items.push_back(std::make_shared<ui::UITabBarItem>("Tab " + std::to_string(i), "", "", i));
        tabBar->setItems(items, false);
        v->addSubview(indicator);
        // The indicator's bottom is the bar's top plus 2, or 763. With a height of 2 it covers 761
        // to 763, just inside the bar's upper edge. Its width is a quarter of the view, 390 / 4 =
        // 97.5, to match four equal buttons.
        ui::NSLayoutConstraint::activate({
            indicator->bottomAnchor().constraint(tabBar->topAnchor(), 2),
            indicator->heightAnchor().constraint(2.0),
            indicator->widthAnchor().constraint(v->widthAnchor(), 1.0 / 4, 0),
        });
        indicatorLeading = indicator->leadingAnchor().constraint(v->leadingAnchor(), 0);
        indicatorLeading->setActive(true);

        addChild(screen);
        // Index 0 puts the screen behind the bar and the indicator, which were added earlier. The
        // screen reaches down to the safe area's bottom at 810 and so overlaps the bar, which
        // would be covered if the screen were added on top.
        v->insertSubview(screen->view(), 0);
        // shared_from_this() needs the container to be owned by a shared_ptr already, which is why
        // the fixture creates it with make_shared.
        screen->didMoveToParent(shared_from_this());
        // The 49 points are the bar's height. They tell the screen's content how much of its lower
        // edge the bar hides, since the screen's frame does not stop at the bar.
        screen->additionalSafeAreaInsets = {0, 0, 49, 0};
        auto s = screen->view();
        ui::NSLayoutConstraint::activate({
            s->topAnchor().constraint(v->topAnchor()),
            s->leadingAnchor().constraint(v->safeAreaLayoutGuide().leadingAnchor()),
            s->trailingAnchor().constraint(v->safeAreaLayoutGuide().trailingAnchor()),
            s->bottomAnchor().constraint(v->safeAreaLayoutGuide().bottomAnchor()),
        });
    }

    void select(int tag) {
        // The step is read from the bar's frame, so pending layout has to be finished first. It
        // also keeps earlier changes out of the animation block below.
        view()->layoutIfNeeded();
        const double step = tabBar->frame.width() / 4;
        // The block captures step and tag by reference, which works because animate runs it before
        // returning. The completion runs later from the main queue, so it captures only this, and
        // the container must still exist by then.
        ui::UIView::animate(0.33, 0, 0.7, 0, ui::UIViewAnimationOptions::none, [&] {
            indicatorLeading->constant = step * tag;
            // Setting the constant does not move the frame by itself. Laying out inside the block
            // makes the new position part of the animation: for tag 2 the indicator goes to 97.5 *
            // 2 = 195.
            view()->layoutIfNeeded();
        }, [this](bool finished) { animationFinished = finished; });
    }
    bool animationFinished = false;
};

class ViewLayoutTest : public ::testing::Test {
protected:
    // Declared first so that it exists before the window and container are built and is destroyed
    // after them.
    dispatch::VirtualMainQueue mainQueue;
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<TabContainer> container = std::make_shared<TabContainer>();

    void SetUp() override {
        // The recorded animations are kept on the class and outlast a single test, so they are
        // emptied here. Otherwise the count of one in the spring test would depend on which tests
        // ran before.
        ui::UIView::clearRecordedAnimations();
        window->setRootViewController(ui::UINavigationController::make(container));
        window->makeKeyAndVisible();
        container->view()->layoutIfNeeded();
    }
};

TEST_F(ViewLayoutTest, TabBarSitsOnTheSafeAreaWithEqualButtonsFoundByX) {
    EXPECT_EQ(container->view()->frame, (ui::CGRect{{0, 0}, ui::kDefaultScreenSize}));
    EXPECT_EQ(container->tabBar->frame, (ui::CGRect{{0, 844 - 34 - 49}, {390, 49}}));

    std::vector<std::shared_ptr<ui::UIView>> buttons;
    for (auto& sub : container->tabBar->subviews()) {
        if (sub->isUserInteractionEnabled) buttons.push_back(sub);
    }
    // This must stop the test when it fails, because buttons[1] is read below.
    ASSERT_EQ(buttons.size(), 4u) << "the bar's background takes no touches";
    // Badge placement reads the second button by x, as the tab screen does.
    std::sort(buttons.begin(), buttons.end(), [](auto& a, auto& b) { return a->frame.minX() < b->frame.minX(); });
    EXPECT_EQ(buttons[1]->frame, (ui::CGRect{{97.5, 0}, {97.5, 49}}));
    auto button = std::dynamic_pointer_cast<ui::UITabBarButton>(buttons[1]);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->item()->tag, 1);

    auto badge = std::make_shared<ui::UIImageView>();
    // The badge is placed by frame alone, in the bar's coordinates: x is the button's middle, 97.5
    // + 48.75 = 146.25, plus 5, giving 151.25.
    badge->frame = {{buttons[1]->frame.midX() + 5, buttons[1]->frame.minY() + 4}, {12, 12}};
    container->tabBar->addSubview(badge);
    container->tabBar->layoutIfNeeded();
    EXPECT_EQ(badge->frame.origin.x, 97.5 + 48.75 + 5) << "layout keeps a view no constraint pins";
    // Six is the background, the four buttons and the badge. Rebuilding the buttons during layout
    // would also make the pointers collected above stale.
    EXPECT_EQ(container->tabBar->subviews().size(), 6u) << "layout does not rebuild the buttons";
}

TEST_F(ViewLayoutTest, SpringAnimationMovesTheIndicatorConstraintAndIsRecorded) {
    EXPECT_EQ(container->indicator->frame, (ui::CGRect{{0, 761}, {97.5, 2}})) << "bottom on the bar's top plus 2";
    container->select(2);
    EXPECT_EQ(container->indicatorLeading->constant, 195);
    EXPECT_EQ(container->indicator->frame.origin.x, 195) << "the end state is applied at once";
    ASSERT_EQ(ui::UIView::recordedAnimations().size(), 1u);
    const auto& a = ui::UIView::recordedAnimations().front();
    EXPECT_EQ(a.duration, 0.33);
    EXPECT_EQ(a.damping, 0.7);
    EXPECT_EQ(a.initialVelocity, 0);
    EXPECT_FALSE(container->animationFinished) << "the completion waits for the main queue";
    mainQueue.runUntilIdle();
    EXPECT_TRUE(container->animationFinished);

    // The constant is set to 0 after the constraint is switched off. If layout still used it, the
    // indicator would jump back from 195 to 0.
    container->indicatorLeading->setActive(false);
    container->indicatorLeading->constant = 0;
    container->view()->layoutIfNeeded();
    EXPECT_EQ(container->indicator->frame.origin.x, 195) << "an inactive constraint places nothing";
}

TEST_F(ViewLayoutTest, ChildScreenRunsUnderTheBarWithItsExtraInsetAndConvertsToTheWindow) {
    auto s = container->screen->view();
    // The height is 844 - 34 = 810, because the bottom follows the safe area while the top follows
    // the view itself.
    EXPECT_EQ(s->frame, (ui::CGRect{{0, 0}, {390, 810}}));
    // The window's 34-point bottom inset does not appear here, as the view already ends above that
    // area. Only the additional 49 remains at the bottom.
    EXPECT_EQ(s->safeAreaInsets(), (ui::UIEdgeInsets{47, 0, 49, 0}))
        << "the status bar area from the window, the tab bar's 49 points from the additional insets";
    EXPECT_EQ(s->layoutMargins().bottom, 49);

    auto field = std::make_shared<ui::UIView>();
    field->frame = {{20, 700}, {350, 40}};
    auto box = std::make_shared<ui::UIView>();
    box->frame = {{0, 50}, {390, 760}};
    s->addSubview(box);
    box->addSubview(field);
    // A null target means window coordinates. The box starts 50 points down in a screen view that
    // sits at the window's origin, so y becomes 700 + 50 = 750.
    EXPECT_EQ(box->convert(field->frame, nullptr), (ui::CGRect{{20, 750}, {350, 40}}));
    // Converting to a view in another branch goes through the shared ancestor. The bar starts at
    // 761, so the result lies 11 points above it, at y = -11.
    EXPECT_EQ(box->convert(field->frame, container->tabBar), (ui::CGRect{{20, 750 - 761}, {350, 40}}));
    EXPECT_EQ(s->convertFrom(ui::CGRect{{0, 100}, {1, 1}}, nullptr).origin.y, 100);
    EXPECT_EQ(field->nearestViewController(), container->screen);
    EXPECT_EQ(field->window(), window);
}

TEST(LayoutTest, EqualitiesPlaceViewsFromAncestorsAndSiblingsWhileInequalitiesAreOnlyRecorded) {
    auto root = std::make_shared<ui::UIView>();
    root->frame = {{0, 0}, {300, 600}};
    auto centered = std::make_shared<ui::UIView>();
    auto below = std::make_shared<ui::UIView>();
    auto footer = std::make_shared<ui::UIView>();
    root->addSubview(centered);
    root->addSubview(below);
    root->addSubview(footer);
    // Taken literally this asks for a height of at least 600 + 10 = 610, which contradicts the
    // fixed 20 given below. The expected height of 20 shows that the inequality has no effect on
    // placement.
    auto loose = below->heightAnchor().constraintGreaterThanOrEqualTo(root->heightAnchor(), 10);
    ui::NSLayoutConstraint::activate({
        centered->centerXAnchor().constraint(root->centerXAnchor()),
        centered->centerYAnchor().constraint(root->centerYAnchor(), -50),
        centered->widthAnchor().constraint(100.0),
        centered->heightAnchor().constraint(40.0),
        // A sibling placed after the view it follows.
        below->topAnchor().constraint(centered->bottomAnchor(), 8),
        below->leadingAnchor().constraint(centered->leadingAnchor()),
        below->trailingAnchor().constraint(centered->trailingAnchor()),
        below->heightAnchor().constraint(20.0),
        loose,
        // Stated from the container's side.
        root->bottomAnchor().constraint(footer->bottomAnchor(), 16),
        root->trailingAnchor().constraint(footer->trailingAnchor()),
        footer->leadingAnchor().constraint(root->leadingAnchor()),
        footer->heightAnchor().constraint(30.0),
    });
    root->layoutIfNeeded();
    // The centre is x = 150 and y = 300 - 50 = 250, so a 100 by 40 view starts at (100, 230). The
    // view below it then starts at 230 + 40 + 8 = 278.
    EXPECT_EQ(centered->frame, (ui::CGRect{{100, 230}, {100, 40}}));
    EXPECT_EQ(below->frame, (ui::CGRect{{100, 278}, {100, 20}}));
    // The root's bottom equals the footer's bottom plus 16, so the footer ends at 600 - 16 = 584
    // and starts at 584 - 30 = 554.
    EXPECT_EQ(footer->frame, (ui::CGRect{{0, 554}, {300, 30}}));
    EXPECT_TRUE(loose->isActive());
    // Top, leading, trailing, height and the loose inequality: a constraint is listed by the view
    // it was made from, even when it places nothing.
    EXPECT_EQ(below->constraints().size(), 5u);

    std::weak_ptr<ui::NSLayoutConstraint> kept = loose;
    // The test gives up its own reference first. After that, only owners inside the view tree
    // could keep the constraint alive, so its expiry shows that the view was the last one.
    loose.reset();
    below->removeFromSuperview();
    below.reset();
    EXPECT_TRUE(kept.expired()) << "a view's constraints go with it";
}

TEST(ImageRendererTest, RecordsShapesWithTheirColoursAndADarkVariant) {
    // Draws the same ring with a given stroke, so the light and dark images differ in that colour
    // alone.
    auto ring = [](ui::UIColor stroke) {
        return ui::UIGraphicsImageRenderer({12, 12}).image([&](ui::UIGraphicsImageRendererContext& c) {
            c.setFillColor({"design 4"});
            c.setStrokeColor(stroke);
            c.setLineWidth(3);
            c.addEllipse({{0, 0}, {12, 12}});
            c.drawPath(ui::UIGraphicsImageRendererContext::DrawingMode::fillStroke);
        });
    };
    auto light = ring({"design 13"});
    auto dark = ring({"design 7"});
    light->imageAsset()->registerImage(dark, ui::UIUserInterfaceStyle::dark);
    EXPECT_EQ(light->size, (ui::CGSize{12, 12}));
    ASSERT_EQ(light->shapes.size(), 1u);
    EXPECT_EQ(light->shapes[0], (ui::UIImageShape{ui::UIImageShape::Kind::ellipse, {{0, 0}, {12, 12}},
                                                  ui::UIColor{"design 4"}, ui::UIColor{"design 13"}, 3}));
    EXPECT_EQ(light->resolved(ui::UIUserInterfaceStyle::dark)->shapes[0].stroke->name, "design 7");
    // With no separate light variant registered, the image resolves to itself, not to a copy.
    EXPECT_EQ(light->resolved(ui::UIUserInterfaceStyle::light), light);
}

}  // namespace
