/*
 * Adapts a DispatchQueue to the Scheduler interface, reading all times from the queue's own clock.
 * One-shot work is passed straight to the queue, while repeating work becomes an object that posts
 * a closure holding itself and its deadline. Each firing runs the action, then derives the next
 * deadline from the previous one, so delays do not accumulate.
 */
#include "platform/dispatch/QueueScheduler.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace dispatch {

namespace {

// Each firing posts the next one; the posted work owns this state, so the schedule runs until
// cancelled. A non-positive interval fires once.
class QueueRepeat final : public ScheduledCancellable, public std::enable_shared_from_this<QueueRepeat> {
public:
    QueueRepeat(DispatchQueue queue, TimeInterval interval, std::function<void()> action)
        : queue_(std::move(queue)), interval_(interval), action_(std::move(action)) {}

    void start(TimeInterval deadline) {
        queue_.asyncAt(deadline, [self = shared_from_this(), deadline] { self->fire(deadline); });
    }

    void cancel() override {
        // Declared before the lock so that it is destroyed after the mutex is released; destroying
        // the action's captures may run code that calls cancel() again.
        std::function<void()> released;
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        released.swap(action_);
    }

private:
    void fire(TimeInterval deadline) {
        std::function<void()> action;
        {
            std::lock_guard lock(mutex_);
            if (cancelled_) return;
            // The copy runs without the mutex, so the action can cancel its own schedule and still
            // stay intact until it returns.
            action = action_;
        }
        action();
        if (interval_ <= 0) return;
        {
            std::lock_guard lock(mutex_);
            if (cancelled_) return;
        }
        const auto now = queue_.now();
        auto next = deadline + interval_;
        // Skips missed firings but stays on the original grid: with deadline 10, interval 2 and
        // now 15, next starts at 12 and gains floor(3 / 2) + 1 = 2 intervals, giving 16.
        if (next <= now) next += (std::floor((now - next) / interval_) + 1) * interval_;
        start(next);
    }

    DispatchQueue queue_;
    TimeInterval interval_;
    std::mutex mutex_;
    std::function<void()> action_;
    bool cancelled_ = false;
};

}  // namespace

QueueScheduler::QueueScheduler(DispatchQueue queue) : queue_(std::move(queue)) {}

TimeInterval QueueScheduler::now() const { return queue_.now(); }

void QueueScheduler::schedule(std::function<void()> action) { queue_.async(std::move(action)); }

void QueueScheduler::scheduleAfter(TimeInterval delay, std::function<void()> action) {
    queue_.asyncAfter(delay, std::move(action));
}

std::shared_ptr<ScheduledCancellable> QueueScheduler::scheduleRepeating(TimeInterval delay, TimeInterval interval,
                                                                        std::function<void()> action) {
    auto repeat = std::make_shared<QueueRepeat>(queue_, interval, std::move(action));
    repeat->start(queue_.now() + std::max(0.0, delay));
    return repeat;
}

AnyScheduler queueScheduler(DispatchQueue queue) {
    return AnyScheduler(std::make_shared<QueueScheduler>(std::move(queue)));
}

AnyScheduler mainScheduler() {
    static const AnyScheduler instance = queueScheduler(DispatchQueue::main());
    return instance;
}

}  // namespace dispatch
