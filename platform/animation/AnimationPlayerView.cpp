/*
 * Turns the main queue's clock into a frame of the animation, without a tick per frame. While
 * playing_ is set, the frame is worked out on demand: positionNow() gives the distance travelled
 * and frameAt() folds it into the range by loop mode. Only the end needs a timer, which
 * scheduleEnd() posts and finish() receives. A play ends through finish() or interrupt(), which
 * keep the frame reached in frame_ and report true or false.
 */
#include "platform/animation/AnimationPlayerView.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "platform/dispatch/DispatchQueue.h"

namespace animation {

namespace {

std::atomic<int> animationsSwitch{-1};  // -1: follow the environment

double clamp(double value, double low, double high) { return std::min(std::max(value, low), high); }

}  // namespace

bool AnimationSettings::areAnimationsEnabled() {
    const int value = animationsSwitch.load();
    if (value >= 0) return value == 1;
    const char* reduce = std::getenv("KESTROVA_REDUCE_MOTION");
    return !(reduce && std::string(reduce) == "1");
}

void AnimationSettings::setAnimationsEnabled(std::optional<bool> enabled) {
    animationsSwitch.store(enabled ? (*enabled ? 1 : 0) : -1);
}

AnimationPlayerView::AnimationPlayerView(std::shared_ptr<VectorAnimation> animation) : animation_(std::move(animation)) {}

AnimationPlayerView::~AnimationPlayerView() = default;

void AnimationPlayerView::setAnimation(std::shared_ptr<VectorAnimation> animation) {
    interrupt();
    animation_ = std::move(animation);
    frame_ = 0;
}

void AnimationPlayerView::setAnimationSpeed(double speed) {
    if (!std::isfinite(speed) || speed < 0) throw std::invalid_argument("An animation speed is a number from 0 up");
    // positionNow() has to run before speed_ changes, or time already played would count at the
    // new pace: 0.5 s at 30 frames per second is 15 frames at speed 1, but would read as 30 at
    // speed 2. The end moves as well, hence the new timer.
    if (playing_) {
        // Go on from the position reached, at the new pace.
        playing_->startOffset = positionNow();
        playing_->startTime = dispatch::DispatchQueue::main().now();
        speed_ = speed;
        scheduleEnd();
        return;
    }
    speed_ = speed;
}

double AnimationPlayerView::positionNow() const {
    if (!playing_ || !animation_) return 0;
    const double elapsed = dispatch::DispatchQueue::main().now() - playing_->startTime;
    // A distance, not a frame number: offset 10, then 0.5 s at 30 frames per second and speed 2,
    // give 10 + 30 = 40, which may lie past the range.
    return playing_->startOffset + std::max(0.0, elapsed) * animation_->frameRate() * speed_;
}

std::optional<double> AnimationPlayerView::totalPosition(const Playing& p) const {
    const double span = std::abs(p.to - p.from);
    switch (p.mode.kind) {
        case LoopMode::Kind::playOnce: return span;
        case LoopMode::Kind::repeat: return span * std::max(p.mode.count, 0.0);
        case LoopMode::Kind::loop:
        // An endless mode over a single frame has nothing to repeat, so it ends at once and its
        // completion still runs.
        case LoopMode::Kind::autoReverse: return span == 0 ? std::optional<double>(0) : std::nullopt;
    }
    return span;
}

double AnimationPlayerView::frameAt(const Playing& p, double position) const {
    const double span = std::abs(p.to - p.from);
    const double direction = p.to >= p.from ? 1 : -1;
    // Tested before the modulo: two passes over a span of 29 end at 58, where fmod gives 0 and
    // would show the first frame instead of the last.
    if (auto total = totalPosition(p); total && position >= *total) return p.to;
    if (span == 0) return p.to;
    double offset = 0;
    if (p.mode.kind == LoopMode::Kind::autoReverse) {
        // One cycle is there and back: with span 29, position 40 is past the turn and gives 58 -
        // 40 = 18.
        const double m = std::fmod(position, 2 * span);
        offset = m <= span ? m : 2 * span - m;
    } else {
        offset = std::fmod(position, span);
    }
    return p.from + direction * offset;
}

void AnimationPlayerView::play(Completion completion) {
    if (!animation_) {
        playFrames(0, 0, std::nullopt, std::move(completion));
        return;
    }
    const double end = animation_->endFrame();
    const double start = currentFrame() >= end ? 0 : currentFrame();
    playFrames(0, end, std::nullopt, std::move(completion));
    if (playing_) playing_->startOffset = start;  // from the frame shown; loops restart at 0
    // playFrames() timed the end for the whole range, but from frame 12 of 0 to 29 only 17 frames
    // remain. The timer it posted stays queued with a generation that is now stale.
    if (playing_) scheduleEnd();
}

void AnimationPlayerView::play(double fromProgress, double toProgress, std::optional<LoopMode> mode,
                               Completion completion) {
    const double end = animation_ ? animation_->endFrame() : 0;
    playFrames(clamp(fromProgress, 0, 1) * end, clamp(toProgress, 0, 1) * end, mode, std::move(completion));
}

void AnimationPlayerView::playFrames(double fromFrame, double toFrame, std::optional<LoopMode> mode,
                                     Completion completion) {
    interrupt();
    const double end = animation_ ? animation_->endFrame() : 0;
    fromFrame = clamp(fromFrame, 0, end);
    toFrame = clamp(toFrame, 0, end);
    // Posts the completion to the main queue instead of calling it, so it runs after the play,
    // pause or stop that ended the animation has returned, and may itself start another play.
    auto done = [completion = std::move(completion)](bool finished) {
        if (completion) {
            dispatch::DispatchQueue::main().async([completion, finished] { completion(finished); });
        }
    };
    if (!animation_) {
        // Nothing to draw: the play is over before it starts.
        done(false);
        return;
    }
    if (!AnimationSettings::areAnimationsEnabled()) {
        // With motion off, even an endless mode goes straight to its target frame and counts as
        // finished.
        frame_ = toFrame;
        done(true);
        return;
    }
    Playing p;
    p.from = fromFrame;
    p.to = toFrame;
    p.mode = mode.value_or(loopMode);
    p.startTime = dispatch::DispatchQueue::main().now();
    p.generation = ++generation_;
    p.completion = [done](bool finished) { done(finished); };
    playing_ = std::move(p);
    scheduleEnd();
}

void AnimationPlayerView::scheduleEnd() {
    if (!playing_) return;
    auto total = totalPosition(*playing_);
    if (!total) return;  // endless
    const double remaining = std::max(0.0, *total - positionNow());
    // At speed 0 the end does not come nearer and the division below has no usable result;
    // setAnimationSpeed() calls this again when the pace changes.
    if (remaining > 0 && speed_ == 0) return;  // held
    const std::uint64_t generation = ++generation_;
    playing_->generation = generation;
    const double delay = remaining == 0 ? 0 : remaining / (animation_->frameRate() * speed_);
    // The closure holds a bare this. alive_ goes with the view, so a timer that fires later finds
    // nothing to lock and leaves the view alone.
    std::weak_ptr<bool> alive = alive_;
    dispatch::DispatchQueue::main().asyncAfter(delay, [this, alive, generation] {
        if (alive.lock()) finish(generation);
    });
}

void AnimationPlayerView::finish(std::uint64_t generation) {
    // Posted timers are not withdrawn; one whose play was interrupted, replaced or timed anew is
    // recognised by its old generation and ignored.
    if (!playing_ || playing_->generation != generation) return;
    auto completion = std::move(playing_->completion);
    frame_ = playing_->to;
    playing_.reset();
    if (completion) completion(true);
}

void AnimationPlayerView::interrupt() {
    if (!playing_) return;
    frame_ = frameAt(*playing_, positionNow());
    auto completion = std::move(playing_->completion);
    playing_.reset();
    ++generation_;
    if (completion) completion(false);
}

void AnimationPlayerView::pause() { interrupt(); }

void AnimationPlayerView::stop() {
    interrupt();
    frame_ = 0;
}

double AnimationPlayerView::currentFrame() const {
    if (!playing_) return frame_;
    return frameAt(*playing_, positionNow());
}

void AnimationPlayerView::setCurrentFrame(double frame) {
    interrupt();
    frame_ = clamp(frame, 0, animation_ ? animation_->endFrame() : 0);
}

double AnimationPlayerView::currentProgress() const {
    if (!animation_ || animation_->endFrame() == 0) return 0;
    return currentFrame() / animation_->endFrame();
}

void AnimationPlayerView::setCurrentProgress(double progress) {
    setCurrentFrame(clamp(progress, 0, 1) * (animation_ ? animation_->endFrame() : 0));
}

std::vector<std::uint32_t> AnimationPlayerView::renderCurrentFrame(std::size_t width, std::size_t height) const {
    if (!animation_) return std::vector<std::uint32_t>(width * height, 0);
    // The small addition keeps a rounding error from showing the frame before: 11.9999999999
    // counts as 12, while 11.9 stays 11.
    return animation_->render(static_cast<std::size_t>(std::floor(currentFrame() + 1e-9)), width, height);
}

std::vector<ui::AccessibleItem> AnimationPlayerView::accessibleItems() const {
    ui::AccessibleItem item;
    // An animation without an accessibility label is an illustration: which frame it shows is for
    // a developer or a test, not something a person reads on the screen.
    item.kind = accessibilityLabel.empty() ? "decoration" : "image";
    item.identifier = accessibilityIdentifier;
    if (!animation_) {
        item.text = "animation (none)";
        return {item};
    }
    // Counted from 1 for the reader: frame 11 of 0 to 29 reads as 12 of 30.
    const auto shown = static_cast<std::size_t>(std::floor(currentFrame() + 1e-9)) + 1;
    item.text = !accessibilityLabel.empty() ? accessibilityLabel
                                            : "animation " + animation_->name() + " frame " + std::to_string(shown) +
                                                  " of " + std::to_string(animation_->totalFrames());
    item.value = isAnimationPlaying() ? "playing" : "stopped";
    return {item};
}

}  // namespace animation
