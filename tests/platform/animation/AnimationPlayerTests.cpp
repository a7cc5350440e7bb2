/*
 * Checks that vector animation files decode and render, and that a player view moves through their
 * frames on a virtual clock. The fixture gives each player test a fresh view on the "check"
 * animation, and the test moves time itself by advancing the main queue, so frame positions can be
 * computed beforehand. The 30 frames are numbered 0 to 29, so a full pass at normal speed takes
 * 29/30 s. Completions are collected in order: true for a play that reached its end, false for one
 * that was stopped, replaced or had nothing to play.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "platform/animation/AnimationPlayerView.h"
#include "platform/animation/VectorAnimation.h"
#include "tests/support/VirtualMainQueue.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace animation;

// A fatal ASSERT cannot be used in a function that returns a value, so a failed load is recorded
// here and the null pointer still goes back to the caller.
std::shared_ptr<VectorAnimation> check() {
    auto a = VectorAnimation::named("check", VectorAnimation::moduleResourceFolder());
    EXPECT_TRUE(a);
    return a;
}

// Alpha sits in the top eight bits, so 0x01000000 counts as inked and 0x00ffffff does not.
std::size_t inkedPixels(const std::vector<std::uint32_t>& pixels) {
    return std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
}

class PlayerTest : public ::testing::Test {
protected:
    // The setting is static and would outlive the test, so each test clears the override,
    // including one that switched animations off.
    ~PlayerTest() override { AnimationSettings::setAnimationsEnabled(std::nullopt); }
    std::string shown() const { return view->accessibleItems().at(0).text; }

    // Declared before the view, so the queue exists when the view is built and is destroyed after
    // it.
    dispatch::VirtualMainQueue mainQueue;
    std::shared_ptr<AnimationPlayerView> view = std::make_shared<AnimationPlayerView>(check());
    std::vector<bool> completions;
    AnimationPlayerView::Completion record = [this](bool finished) { completions.push_back(finished); };
};

TEST(VectorAnimation, ModuleFilesDecodeAndRender) {
    for (const char* name : {"check", "spinner"}) {
        SCOPED_TRACE(name);
        auto a = VectorAnimation::named(name, VectorAnimation::moduleResourceFolder());
        ASSERT_TRUE(a);
        EXPECT_EQ(a->totalFrames(), 30u);
        EXPECT_DOUBLE_EQ(a->frameRate(), 30);
        EXPECT_EQ(a->width(), 64u);
        EXPECT_GT(inkedPixels(a->render(a->totalFrames() - 1, 32, 32)), 0u);
    }
    // The check mark draws itself: nothing at the first frame.
    EXPECT_EQ(inkedPixels(check()->render(0, 32, 32)), 0u);
}

TEST(VectorAnimation, MissingFileIsNothingAndBrokenFilesFailNamingTheProblem) {
    EXPECT_EQ(VectorAnimation::named("no_such_animation", VectorAnimation::moduleResourceFolder()), nullptr);
    const testsupport::TempFolder own;
    const auto& folder = own.path();
    std::filesystem::create_directories(folder);
    struct Case {
        const char* text;
        const char* says;
    };
    // The three texts fail at different depths: no JSON at all, JSON without the needed fields,
    // and a complete header whose "ip" and "op" are equal and so span no frames.
    for (const Case& c : {Case{"not json at all", "not a vector animation"}, Case{R"({"v":"5.7.0"})", "not a vector animation"},
                          Case{R"({"v":"5.7.0","fr":30,"ip":0,"op":0,"w":64,"h":64,"layers":[]})", "no frames"}}) {
        SCOPED_TRACE(c.text);
        std::ofstream(folder / "broken.json") << c.text;
        try {
            VectorAnimation::named("broken", folder);
            // Reached only when named() returned instead of throwing.
            ADD_FAILURE() << "accepted";
        } catch (const AnimationLoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("broken.json"), std::string::npos) << e.what();
        }
    }
    // With the folder gone the file cannot exist. Loading by path then throws, whereas named()
    // answers a missing name with null.
    std::filesystem::remove_all(folder);
    EXPECT_THROW(VectorAnimation::fromFile(folder / "gone.json"), AnimationLoadError);
}

TEST_F(PlayerTest, PlaysOnceToTheLastFrameOnTheMainQueueClock) {
    EXPECT_EQ(shown(), "animation check frame 1 of 30");
    view->play(record);
    EXPECT_TRUE(view->isAnimationPlaying());
    // Half a second at 30 frames per second is 15 frames. The text counts from one, so position 15
    // reads "frame 16".
    mainQueue.advance(0.5);
    EXPECT_NEAR(view->currentFrame(), 15, 1e-6);
    EXPECT_EQ(shown(), "animation check frame 16 of 30");
    EXPECT_TRUE(completions.empty());
    // The total of 1 s is past the 29/30 s that one pass needs, so the play has ended.
    mainQueue.advance(0.5);
    EXPECT_FALSE(view->isAnimationPlaying());
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_EQ(shown(), "animation check frame 30 of 30");
    EXPECT_DOUBLE_EQ(view->currentProgress(), 1);
    EXPECT_GT(inkedPixels(view->renderCurrentFrame(32, 32)), 0u);
}

TEST_F(PlayerTest, LoopsUntilStoppedAndSpeedChangesThePace) {
    view->loopMode = LoopMode::loop();
    view->play(record);
    mainQueue.advance(29.0 / 30 * 3 + 10.0 / 30);  // three passes and ten frames
    EXPECT_TRUE(view->isAnimationPlaying());
    EXPECT_NEAR(view->currentFrame(), 10, 1e-6);
    // The new speed applies from the current position: 5/30 s at double pace adds 10 frames, from
    // 10 to 20.
    view->setAnimationSpeed(2);
    mainQueue.advance(5.0 / 30);
    EXPECT_NEAR(view->currentFrame(), 20, 1e-6);
    view->stop();
    mainQueue.runUntilIdle();
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_EQ(view->currentFrame(), 0);
    EXPECT_THROW(view->setAnimationSpeed(-1), std::invalid_argument);
}

TEST_F(PlayerTest, AutoReverseAndRepeatFollowTheirLoopModes) {
    view->play(0, 1, LoopMode::autoReverse());
    // The way out uses 29/30 s, and the remaining 9 frames run backwards from 29 to 20.
    mainQueue.advance(29.0 / 30 + 9.0 / 30);
    EXPECT_NEAR(view->currentFrame(), 20, 1e-6) << "on the way back";
    // The play replaced here had no completion, so only the repeat can add to the list. After 1.5
    // passes it still runs, and after 2.5 it is over.
    view->play(0, 1, LoopMode::repeat(2), record);
    mainQueue.advance(29.0 / 30 * 1.5);
    EXPECT_TRUE(view->isAnimationPlaying());
    mainQueue.advance(29.0 / 30);
    EXPECT_FALSE(view->isAnimationPlaying());
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(PlayerTest, ReplacingAPlayEndsTheFirstUnfinished) {
    view->play(record);
    mainQueue.advance(0.2);
    // Progress 0.5 is position 14.5, halfway to 29. Going back for 7.25 frames leaves 7.25.
    view->play(0.5, 0.0, LoopMode::playOnce(), record);  // backwards from the middle
    mainQueue.advance(7.25 / 30);
    EXPECT_NEAR(view->currentFrame(), 7.25, 1e-6);
    mainQueue.advance(1);
    EXPECT_EQ(completions, (std::vector<bool>{false, true}));
    EXPECT_EQ(view->currentFrame(), 0);
}

TEST_F(PlayerTest, WithAnimationsOffPlayShowsTheLastFrameAtOnce) {
    AnimationSettings::setAnimationsEnabled(false);
    view->loopMode = LoopMode::loop();
    // A looping play would not end by itself, yet with animations off it still completes with
    // true.
    view->play(record);
    EXPECT_FALSE(view->isAnimationPlaying());
    EXPECT_EQ(shown(), "animation check frame 30 of 30");
    mainQueue.runUntilIdle();
    EXPECT_EQ(completions, std::vector<bool>{true});
    // An empty range from the end to the end shows progress 1, which is frame 29 counted from
    // zero.
    view->play(1, 1);
    EXPECT_EQ(view->currentFrame(), 29);
}

TEST_F(PlayerTest, WithoutAnAnimationNothingPlays) {
    view->setAnimation(nullptr);
    view->play(record);
    mainQueue.runUntilIdle();
    EXPECT_FALSE(view->isAnimationPlaying());
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_EQ(shown(), "animation (none)");
}

}  // namespace
