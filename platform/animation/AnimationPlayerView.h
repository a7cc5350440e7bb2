#pragma once
// The animation player's view: plays a VectorAnimation on the main queue's clock (virtual in
// tests, advanced with dispatch::MainQueue::advance), loops, reverses, repeats, changes speed, and
// lists the frame it shows for the driver ("animation check frame 12 of 30"). While animations
// are switched off (the reduce-motion setting), every play shows its last frame at once.
// Main queue only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/animation/VectorAnimation.h"
#include "platform/ui/UIView.h"

namespace animation {

struct LoopMode {
    enum class Kind { playOnce, loop, autoReverse, repeat };
    Kind kind = Kind::playOnce;
    double count = 1;  // passes, for repeat
    static LoopMode playOnce() { return {}; }
    static LoopMode loop() { return {Kind::loop, 0}; }
    static LoopMode autoReverse() { return {Kind::autoReverse, 0}; }
    static LoopMode repeat(double count) { return {Kind::repeat, count}; }
    bool operator==(const LoopMode&) const = default;
};

enum class ContentMode { scaleAspectFit, scaleAspectFill, scaleToFill, center };
// What happens when the application leaves the foreground; kept for the hosting code, which
// owns the life-cycle events.
enum class BackgroundBehavior { stop, pause, pauseAndRestore, forceFinish };

// The process-wide switch: on at start, off with $KESTROVA_REDUCE_MOTION=1 or set by the program.
struct AnimationSettings {
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(std::optional<bool> enabled);  // nothing: back to the default
};

class AnimationPlayerView : public ui::UIView {
public:
    // finished is false when the play was stopped, paused or replaced before its end.
    using Completion = std::function<void(bool finished)>;

    AnimationPlayerView() = default;
    explicit AnimationPlayerView(std::shared_ptr<VectorAnimation> animation);
    ~AnimationPlayerView() override;

    std::string className() const override { return "AnimationPlayerView"; }

    // Stops what plays and shows the first frame; nothing shows nothing.
    void setAnimation(std::shared_ptr<VectorAnimation> animation);
    const std::shared_ptr<VectorAnimation>& animation() const { return animation_; }

    LoopMode loopMode;
    ContentMode contentMode = ContentMode::scaleAspectFit;
    BackgroundBehavior backgroundBehavior = BackgroundBehavior::pause;

    // 1 is the file's own pace; 0 holds the frame. Throws std::invalid_argument when negative or
    // not a number. A change while playing keeps the frame shown and goes on at the new pace.
    void setAnimationSpeed(double speed);
    double animationSpeed() const { return speed_; }

    // From the frame shown to the last, with the view's loop mode (from the first frame when the
    // last is shown already).
    void play(Completion completion = nullptr);
    // Between two progress values (0 the first frame, 1 the last), with the given loop mode or
    // the view's; progress outside 0...1 is clamped.
    void play(double fromProgress, double toProgress, std::optional<LoopMode> mode = std::nullopt,
              Completion completion = nullptr);
    void playFrames(double fromFrame, double toFrame, std::optional<LoopMode> mode = std::nullopt,
                    Completion completion = nullptr);
    // Keeps the frame shown.
    void pause();
    // Goes back to the first frame.
    void stop();
    bool isAnimationPlaying() const { return playing_.has_value(); }

    double currentFrame() const;
    void setCurrentFrame(double frame);
    double currentProgress() const;
    void setCurrentProgress(double progress);

    // The frame shown now, rendered through the animation's renderer.
    std::vector<std::uint32_t> renderCurrentFrame(std::size_t width, std::size_t height) const;

    std::vector<ui::AccessibleItem> accessibleItems() const override;

private:
    struct Playing {
        double from = 0;
        double to = 0;
        LoopMode mode;
        double startOffset = 0;  // frames already covered when the clock was read
        double startTime = 0;
        Completion completion;
        std::uint64_t generation = 0;
    };
    double positionNow() const;  // frames covered since the play began
    double frameAt(const Playing& p, double position) const;
    std::optional<double> totalPosition(const Playing& p) const;  // nothing: endless
    void scheduleEnd();
    void interrupt();
    void finish(std::uint64_t generation);

    std::shared_ptr<VectorAnimation> animation_;
    double speed_ = 1;
    double frame_ = 0;  // the frame shown while not playing
    std::optional<Playing> playing_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace animation
