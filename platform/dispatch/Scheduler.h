#pragma once
// The scheduler abstraction every asynchronous layer is written against: the reactive
// operators (debounce, delay, receive(on:)), view models and clients take an AnyScheduler,
// so tests can hand them a virtual-time TestScheduler and never sleep.
#include <functional>
#include <memory>

namespace dispatch {

using TimeInterval = double;  // seconds

// Stops a repeating schedule; cancelling twice is harmless.
class ScheduledCancellable {
public:
    virtual ~ScheduledCancellable() = default;
    virtual void cancel() = 0;
};

class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Seconds on this scheduler's own clock; only differences are meaningful.
    virtual TimeInterval now() const = 0;
    virtual void schedule(std::function<void()> action) = 0;
    virtual void scheduleAfter(TimeInterval delay, std::function<void()> action) = 0;
    virtual std::shared_ptr<ScheduledCancellable> scheduleRepeating(TimeInterval delay, TimeInterval interval,
                                                                    std::function<void()> action) = 0;
};

// Type-erased scheduler value, cheap to copy.
class AnyScheduler {
public:
    AnyScheduler() = default;
    explicit AnyScheduler(std::shared_ptr<Scheduler> impl) : impl_(std::move(impl)) {}

    TimeInterval now() const { return impl_->now(); }
    void schedule(std::function<void()> action) const { impl_->schedule(std::move(action)); }
    void scheduleAfter(TimeInterval delay, std::function<void()> action) const {
        impl_->scheduleAfter(delay, std::move(action));
    }
    std::shared_ptr<ScheduledCancellable> scheduleRepeating(TimeInterval delay, TimeInterval interval,
                                                            std::function<void()> action) const {
        return impl_->scheduleRepeating(delay, interval, std::move(action));
    }
    explicit operator bool() const { return impl_ != nullptr; }
    const std::shared_ptr<Scheduler>& impl() const { return impl_; }
    friend bool operator==(const AnyScheduler& a, const AnyScheduler& b) { return a.impl_ == b.impl_; }

private:
    std::shared_ptr<Scheduler> impl_;
};

}  // namespace dispatch
