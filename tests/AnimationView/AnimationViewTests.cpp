/*
 * Checks which file each animation case uses, that these files decode and draw, and how
 * AnimationView plays them on a test screen. The first two tests need no screen. The others show a
 * view through ScreenTest, fetch the player behind it with player(), move time with driver.advance
 * and cover the screen with pushAnotherScreen to see what leaving does. The switch that turns
 * animations on or off is shared by the whole process, so the fixture turns it on again after each
 * test.
 */
#include "AnimationView/AnimationView.h"

#include <gtest/gtest.h>

#include "platform/animation/VectorAnimation.h"
#include "platform/views/Primitives.h"
#include "tests/support/ScreenFixture.h"

namespace {

using kestrova::AnimationView;
using kestrova::AnimationViewConfiguration;
using kestrova::KestrovaAnimation;
using kestrova::KestrovaAnimations;

TEST(KestrovaAnimationTest, CasesInOrderAndTheirFilesForEachColourScheme) {
    EXPECT_EQ(KestrovaAnimations::allCases,
              (std::array{KestrovaAnimation::confetti, KestrovaAnimation::binocular, KestrovaAnimation::scan,
                          KestrovaAnimation::share, KestrovaAnimation::like, KestrovaAnimation::sendingApplication}));
    const std::pair<KestrovaAnimation, const char*> plain[] = {
        {KestrovaAnimation::confetti, "confetti"}, {KestrovaAnimation::binocular, "binocular"},
        {KestrovaAnimation::scan, "scan"},         {KestrovaAnimation::share, "share"},
        {KestrovaAnimation::like, "like"},
    };
    // These five give the same file in both colour schemes; only sendingApplication has a light
    // and a dark one.
    for (const auto& [animation, file] : plain) {
        EXPECT_EQ(KestrovaAnimations::fileName(animation, views::ColorScheme::light), file);
        EXPECT_EQ(KestrovaAnimations::fileName(animation, views::ColorScheme::dark), file);
    }
    EXPECT_EQ(KestrovaAnimations::fileName(KestrovaAnimation::sendingApplication, views::ColorScheme::dark),
              "sending_application_dark");
    EXPECT_EQ(KestrovaAnimations::fileName(KestrovaAnimation::sendingApplication, views::ColorScheme::light),
              "sending_application_light");
}

TEST(KestrovaAnimationTest, EveryFileOfTheBundleDecodesAndDraws) {
    for (auto scheme : {views::ColorScheme::light, views::ColorScheme::dark}) {
        for (auto animation : KestrovaAnimations::allCases) {
            const auto name = KestrovaAnimations::fileName(animation, scheme);
            SCOPED_TRACE(name);
            auto file = animation::VectorAnimation::named(name, kestrova::animationViewResourceBundle());
            ASSERT_TRUE(file);
            // Draws the middle frame, since the first or last may well be empty: an end frame of
            // 60 gives frame 30, and a fraction is cut off.
            const auto pixels = file->render(static_cast<std::size_t>(file->endFrame() / 2), 56, 56);
            // The top byte of a pixel is its alpha, so one pixel that is not fully transparent is
            // enough.
            EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; }));
        }
    }
}

class AnimationViewScreenTest : public ScreenTest {
protected:
    // In the destructor rather than at the end of a test, so that it also runs when an ASSERT
    // returns early.
    ~AnimationViewScreenTest() override { AnimationViewConfiguration::setAnimationEnabled(true); }

    // Returns a reference, so it throws when no player is on screen; GoogleTest reports the
    // exception as a failure. Call it again after each show(), which replaces the screen.
    animation::AnimationPlayerView& player() {
        auto element = driver.find(kestrova::InternalAnimationView::playerIdentifier);
        if (!element || !element->view) throw std::runtime_error("no animation on screen");
        return dynamic_cast<animation::AnimationPlayerView&>(*element->view);
    }
    // Another screen over this one, so the animation leaves the screen.
    void pushAnotherScreen() {
        nav->pushViewController(views::UIHostingController::make(views::TextVerbatim("Next")), false);
        driver.settle();
    }
};

TEST_F(AnimationViewScreenTest, PlayOncePlaysOnAppearingAndLeavesTheLastFrameWithoutAStopWhenLeaving) {
    show(views::VStack(
        {views::Node(AnimationView(KestrovaAnimation::confetti, animation::LoopMode::playOnce())).frame(112, 112)}));
    auto& shown = player();
    ASSERT_TRUE(shown.animation());
    EXPECT_EQ(shown.animation()->name(), "confetti");
    EXPECT_TRUE(shown.isAnimationPlaying());
    EXPECT_EQ(shown.contentMode, animation::ContentMode::scaleAspectFit);
    EXPECT_EQ(shown.backgroundBehavior, animation::BackgroundBehavior::pauseAndRestore);

    // Half a second more than the duration, so the end is surely passed and the player has come to
    // rest by itself.
    driver.advance(shown.animation()->duration() + 0.5);
    EXPECT_FALSE(shown.isAnimationPlaying());
    EXPECT_DOUBLE_EQ(shown.currentFrame(), shown.animation()->endFrame());
    pushAnotherScreen();
    // Not playing any more: leaving asks for no stop, which would have gone back to frame 0.
    EXPECT_DOUBLE_EQ(shown.currentFrame(), shown.animation()->endFrame());
}

TEST_F(AnimationViewScreenTest, LoopPlaysUntilTheViewLeavesTheScreenAndIsThenStopped) {
    show(views::VStack(
        {views::Node(AnimationView(KestrovaAnimation::like, animation::LoopMode::loop())).frame(48, 48)}));
    auto& shown = player();
    // After five full lengths a play-once animation would long have ended, so still playing here
    // proves the loop.
    driver.advance(shown.animation()->duration() * 5);
    EXPECT_TRUE(shown.isAnimationPlaying());
    pushAnotherScreen();
    EXPECT_FALSE(shown.isAnimationPlaying());
    // A stop goes back to frame 0, unlike the finished play-once animation, which keeps its last
    // frame.
    EXPECT_DOUBLE_EQ(shown.currentFrame(), 0);
}

TEST_F(AnimationViewScreenTest, WithAnimationsOffTheLastFrameShowsAtOnce) {
    // Set before show(), because the view must find animations off when it appears. Even a loop
    // then rests on its end frame without playing.
    AnimationViewConfiguration::setAnimationEnabled(false);
    show(views::VStack({views::Node(AnimationView(KestrovaAnimation::scan, animation::LoopMode::loop()))}));
    auto& shown = player();
    EXPECT_FALSE(shown.isAnimationPlaying());
    EXPECT_DOUBLE_EQ(shown.currentFrame(), shown.animation()->endFrame());
}

TEST_F(AnimationViewScreenTest, DarkSchemePicksTheDarkFileAndAPlaceholderScreenDrawsNothing) {
    auto dark = [](views::EnvironmentValues& env) { env.colorScheme = views::ColorScheme::dark; };
    show(views::VStack(
        {views::Node(AnimationView(KestrovaAnimation::sendingApplication, animation::LoopMode::playOnce()))
             .environment(dark)}));
    EXPECT_EQ(player().animation()->name(), "sending_application_dark");

    // Without the dark environment the same view takes the light file, so the scheme set above did
    // not outlive its screen.
    show(views::VStack(
        {views::Node(AnimationView(KestrovaAnimation::sendingApplication, animation::LoopMode::playOnce()))}));
    EXPECT_EQ(player().animation()->name(), "sending_application_light");

    // The text is still found while redacted, which shows that the screen was built and only the
    // player was left out.
    show(views::VStack({views::TextVerbatim("Congratulations"),
                        views::Node(AnimationView(KestrovaAnimation::confetti, animation::LoopMode::playOnce()))})
             .redacted(true));
    EXPECT_TRUE(driver.exists("Congratulations"));
    EXPECT_FALSE(driver.find(kestrova::InternalAnimationView::playerIdentifier));
}

TEST_F(AnimationViewScreenTest, PlayerFillsItsContainer) {
    show(views::VStack({views::Node(AnimationView(KestrovaAnimation::share, animation::LoopMode::playOnce()))}));
    auto& shown = player();
    auto container = shown.superview();
    ASSERT_TRUE(container);
    // With the mask translated, the layout system would add constraints of its own beside the ones
    // counted below.
    EXPECT_FALSE(shown.translatesAutoresizingMaskIntoConstraints);
    int pinned = 0;
    for (const auto& c : shown.constraints()) {
        // Counts only constraints that tie width to width or height to height of the container.
        // The second item is held weakly, hence the lock() before comparing.
        if (c->secondItem.view.lock() == container && c->firstAttribute == c->secondAttribute &&
            (c->firstAttribute == ui::NSLayoutAttribute::width || c->firstAttribute == ui::NSLayoutAttribute::height))
            ++pinned;
    }
    EXPECT_EQ(pinned, 2);
}

}  // namespace
