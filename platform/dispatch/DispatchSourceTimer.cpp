/*
 * Turns a timer schedule into delayed closures on a queue, posted one tick ahead. arm() posts a
 * closure carrying the current generation; fire() checks that number, runs the handler and arms
 * the next tick. Scheduling, resuming, suspending and cancelling bump the generation, so closures
 * posted earlier find a mismatch and do nothing. One mutex guards the changing state and is
 * released before the handler runs.
 */
#include "platform/dispatch/DispatchSourceTimer.h"

#include <algorithm>
#include <cmath>

namespace dispatch {

namespace {
// The next deadline after `previous` that is still ahead of `now`; missed ticks are skipped
// rather than fired in a burst.
TimeInterval nextTick(TimeInterval previous, TimeInterval interval, TimeInterval now) {
    auto next = previous + interval;
    // With previous 10, interval 2 and now 15, next starts at 12 and gains (floor(3 / 2) + 1) * 2
    // = 4, giving 16, still on the original grid.
    if (next <= now) next += (std::floor((now - next) / interval) + 1) * interval;
    return next;
}
}  // namespace

DispatchSourceTimer::DispatchSourceTimer(DispatchQueue queue) : queue_(std::move(queue)) {}

std::shared_ptr<DispatchSourceTimer> DispatchSourceTimer::make(DispatchQueue queue) {
    return std::make_shared<DispatchSourceTimer>(std::move(queue));
}

void DispatchSourceTimer::schedule(TimeInterval deadlineSeconds, TimeInterval repeatingSeconds) {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    nextDeadline_ = queue_.now() + std::max(0.0, deadlineSeconds);
    interval_ = repeatingSeconds > 0 ? repeatingSeconds : 0;
    scheduled_ = true;
    fired_ = false;
    ++generation_;
    if (!suspended_) arm();
}

void DispatchSourceTimer::setEventHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    if (!cancelled_) handler_ = std::move(handler);
}

void DispatchSourceTimer::setCancelHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    if (!cancelled_) cancelHandler_ = std::move(handler);
}

void DispatchSourceTimer::resume() {
    std::lock_guard lock(mutex_);
    if (cancelled_ || !suspended_) return;
    suspended_ = false;
    ++generation_;
    // Uses the deadline stored by schedule(), so one that passed during suspension is due at once;
    // a one-shot that has fired stays quiet.
    if (scheduled_ && !fired_) arm();
}

void DispatchSourceTimer::suspend() {
    std::lock_guard lock(mutex_);
    if (cancelled_ || suspended_) return;
    suspended_ = true;
    ++generation_;  // pending firings become no-ops
}

void DispatchSourceTimer::cancel() {
    std::function<void()> cancelHandler;
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        cancelled_ = true;
        ++generation_;
        cancelHandler = std::move(cancelHandler_);
        handler = std::move(handler_);  // released outside the lock: it may own this timer
    }
    if (cancelHandler) queue_.async(std::move(cancelHandler));
}

bool DispatchSourceTimer::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool DispatchSourceTimer::isSuspended() const {
    std::lock_guard lock(mutex_);
    return suspended_;
}

void DispatchSourceTimer::arm() {
    // The weak pointer keeps a queued firing from holding the timer alive.
    queue_.asyncAt(nextDeadline_, [weak = weak_from_this(), generation = generation_] {
        if (auto self = weak.lock()) self->fire(generation);
    });
}

void DispatchSourceTimer::fire(unsigned long generation) {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_ || suspended_ || cancelled_) return;
        if (interval_ > 0) {
            nextDeadline_ = nextTick(nextDeadline_, interval_, queue_.now());
        } else {
            fired_ = true;
        }
        handler = handler_;
    }
    // Called unlocked because the handler may itself call suspend(), cancel() or schedule(), which
    // take the mutex.
    if (handler) handler();
    // Re-armed only after the handler returns, so a handler never overlaps itself.
    std::lock_guard lock(mutex_);
    // If the handler rescheduled the timer, that call has already armed a new generation, and
    // arming here too would double the ticks.
    if (generation == generation_ && !fired_ && !suspended_ && !cancelled_) arm();
}

}  // namespace dispatch
