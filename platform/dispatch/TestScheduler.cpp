/*
 * Keeps pending work in a heap under a mutex and runs it on the thread that advances the virtual
 * clock. Posting stamps each item with a sequence number; the draining loops pop one item, move
 * the clock to its time and run it with the mutex released, so running work can post into the same
 * heap. Repeating work is an object that enqueues its own next firing.
 */
#include "platform/dispatch/TestScheduler.h"

#include <algorithm>
#include <stdexcept>

namespace dispatch {

// Re-enqueued by its own firing; the scheduler that runs it is alive while it runs, so the
// raw pointer back to it is safe. A non-positive interval fires once.
struct TestScheduler::Repeat final : ScheduledCancellable, std::enable_shared_from_this<Repeat> {
    Repeat(TestScheduler* owner, TimeInterval interval, std::function<void()> action)
        : owner(owner), interval(interval), action(std::move(action)) {}

    void cancel() override {
        // Outlives the lock, so the action's captured state is destroyed with the mutex free.
        std::function<void()> released;
        std::lock_guard lock(mutex);
        cancelled = true;
        released.swap(action);
    }

    void fireAt(TimeInterval time) {
        owner->enqueue(time, [self = shared_from_this(), time] {
            std::function<void()> current;
            {
                std::lock_guard lock(self->mutex);
                if (self->cancelled) return;
                // Copied because cancel() called from inside the action empties the member while
                // the callable is still running.
                current = self->action;
            }
            current();
            std::lock_guard lock(self->mutex);
            // Steps from the nominal time, so one large advance yields each firing: interval 1,
            // first due at 1, runs at 1, 2 and 3 under advanceTo(3). This mutex is held while
            // enqueue() takes the scheduler's, so the two must not be taken in the opposite order.
            if (!self->cancelled && self->interval > 0) self->fireAt(time + self->interval);
        });
    }

    TestScheduler* owner;
    TimeInterval interval;
    std::mutex mutex;
    std::function<void()> action;
    bool cancelled = false;
};

// The standard heap functions keep the greatest element in front, so comparing by "later" puts the
// earliest item there; equal times fall back to the lower sequence.
bool TestScheduler::later(const Item& a, const Item& b) {
    return a.time != b.time ? a.time > b.time : a.sequence > b.sequence;
}

TestScheduler::TestScheduler(TimeInterval start) : now_(start) {}

TimeInterval TestScheduler::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void TestScheduler::enqueue(TimeInterval at, std::function<void()> action) {
    std::lock_guard lock(mutex_);
    items_.push_back({at, nextSequence_++, std::move(action)});
    std::push_heap(items_.begin(), items_.end(), later);
}

void TestScheduler::schedule(std::function<void()> action) { scheduleAfter(0, std::move(action)); }

void TestScheduler::scheduleAfter(TimeInterval delay, std::function<void()> action) {
    TimeInterval at;
    {
        std::lock_guard lock(mutex_);
        at = now_ + std::max(0.0, delay);
    }
    enqueue(at, std::move(action));
}

std::shared_ptr<ScheduledCancellable> TestScheduler::scheduleRepeating(TimeInterval delay, TimeInterval interval,
                                                                       std::function<void()> action) {
    auto repeat = std::make_shared<Repeat>(this, interval, std::move(action));
    repeat->fireAt(now() + std::max(0.0, delay));
    return repeat;
}

std::size_t TestScheduler::advance(TimeInterval by) { return advanceTo(now() + std::max(0.0, by)); }

std::size_t TestScheduler::advanceTo(TimeInterval time) {
    std::size_t count = 0;
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard lock(mutex_);
            if (items_.empty() || items_.front().time > time) {
                now_ = std::max(now_, time);
                return count;
            }
            std::pop_heap(items_.begin(), items_.end(), later);
            // An item's time can lie behind the clock if another thread advanced it between
            // computing the time and enqueuing; max keeps the clock from going back.
            now_ = std::max(now_, items_.back().time);
            action = std::move(items_.back().action);
            items_.pop_back();
        }
        action();
        ++count;
    }
}

std::size_t TestScheduler::run(std::size_t maxActions) {
    std::size_t count = 0;
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard lock(mutex_);
            if (items_.empty()) return count;
            // Checked after the empty test, so a queue that drains in exactly maxActions does not
            // throw. When it does throw, the remaining items stay queued.
            if (count >= maxActions) {
                throw std::logic_error("TestScheduler::run: work keeps scheduling more work; use advance()");
            }
            std::pop_heap(items_.begin(), items_.end(), later);
            now_ = std::max(now_, items_.back().time);
            action = std::move(items_.back().action);
            items_.pop_back();
        }
        action();
        ++count;
    }
}

std::size_t TestScheduler::pendingCount() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

TestSchedulerPair makeTestScheduler(TimeInterval start) {
    auto scheduler = std::make_shared<TestScheduler>(start);
    return {scheduler, AnyScheduler(scheduler)};
}

}  // namespace dispatch
