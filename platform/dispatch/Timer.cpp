/*
 * Runs a block on the main queue after an interval and, when repeating, posts each following tick
 * itself. The first tick is posted at creation; each tick fires the block, then posts the next
 * unless the block invalidated the timer. Invalidating does not remove a queued tick, which finds
 * the flag cleared and returns.
 */
#include "platform/dispatch/Timer.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/DispatchQueue.h"

namespace dispatch {

// The lower bound also keeps tick() from dividing by zero.
Timer::Timer(TimeInterval interval, bool repeats, std::function<void(Timer&)> block)
    : interval_(std::max(interval, 1e-4)), repeats_(repeats), block_(std::move(block)) {}

std::shared_ptr<Timer> Timer::scheduledTimer(TimeInterval interval, bool repeats, std::function<void(Timer&)> block) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(block));
    // Posting uses shared_from_this(), which needs a shared_ptr that already owns the timer, so
    // the constructor cannot do it.
    timer->scheduleNext(DispatchQueue::main().now() + timer->interval_);
    return timer;
}

void Timer::invalidate() {
    std::lock_guard lock(mutex_);
    valid_ = false;
}

bool Timer::isValid() const {
    std::lock_guard lock(mutex_);
    return valid_;
}

void Timer::fire() {
    if (!isValid()) return;
    if (block_) block_(*this);
    if (!repeats_) invalidate();
}

// The run loop's pending item holds the timer, which keeps a valid timer alive on its own.
void Timer::scheduleNext(TimeInterval deadline) {
    DispatchQueue::main().asyncAt(deadline, [self = shared_from_this(), deadline] { self->tick(deadline); });
}

void Timer::tick(TimeInterval deadline) {
    if (!isValid()) return;
    fire();
    if (!repeats_ || !isValid()) return;
    const auto now = DispatchQueue::main().now();
    auto next = deadline + interval_;
    // Drops missed ticks instead of running them in a burst: deadline 5, interval 1 and now 7.5
    // turn 6 into 8.
    if (next <= now) next += (std::floor((now - next) / interval_) + 1) * interval_;
    scheduleNext(next);
}

}  // namespace dispatch
