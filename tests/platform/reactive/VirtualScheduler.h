/*
 * Keeps virtual time in now_ and a list of pending actions, all guarded by mutex_. Scheduling only
 * adds an item with a due time; advance() picks the items in order, moves the time to each one and
 * runs it on the calling thread. A repeating action is a one-shot item that schedules its
 * successor after it has run. The object must be owned by a shared_ptr, because any() and
 * repeating actions need a pointer to it.
 */
#pragma once
// A small virtual-time scheduler for these tests: nothing runs until advance().
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dispatch/Scheduler.h"

namespace reactivetest {

class VirtualScheduler final : public dispatch::Scheduler, public std::enable_shared_from_this<VirtualScheduler> {
public:
    dispatch::TimeInterval now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void schedule(std::function<void()> action) override { scheduleAfter(0, std::move(action)); }
    void scheduleAfter(dispatch::TimeInterval delay, std::function<void()> action) override {
        std::lock_guard lock(mutex_);
        // A negative delay counts as 0, so an item is never due before the current time.
        items_.push_back({now_ + std::max(0.0, delay), next_++, std::move(action)});
    }
    std::shared_ptr<dispatch::ScheduledCancellable> scheduleRepeating(dispatch::TimeInterval delay,
                                                                      dispatch::TimeInterval interval,
                                                                      std::function<void()> action) override {
        auto repeat = std::make_shared<Repeat>();
        repeat->action = std::move(action);
        repeat->interval = interval;
        // Held weakly on both sides: the repeat does not keep the scheduler alive, and pending
        // items do not keep the repeat alive. Dropping the returned handle therefore ends the
        // repetition. The interval must be above 0, or advance() would find the next run due again
        // and again.
        repeat->owner = weak_from_this();
        repeat->arm(delay);
        return repeat;
    }

    // Runs everything due up to now + by, in time then submission order.
    void advance(dispatch::TimeInterval by = 0) {
        // The target is fixed once, so actions that add work do not extend it. With a repeat every
        // 30, advancing by 95 runs 30, 60 and 90 and leaves 120 pending.
        dispatch::TimeInterval target;
        {
            std::lock_guard lock(mutex_);
            target = now_ + by;
        }
        for (;;) {
            std::function<void()> action;
            {
                std::lock_guard lock(mutex_);
                auto it = std::min_element(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
                    return a.time != b.time ? a.time < b.time : a.sequence < b.sequence;
                });
                // An empty list gives end(), which must be tested before the item is read.
                if (it == items_.end() || it->time > target) {
                    now_ = target;
                    return;
                }
                // Time stands at the item's due time while it runs, so a delay scheduled from
                // inside the action counts from there.
                now_ = it->time;
                action = std::move(it->action);
                items_.erase(it);
            }
            // Run without the lock, since the action may call now() or schedule more work; new
            // items due by the target run in this same call.
            action();
        }
    }

    dispatch::AnyScheduler any() { return dispatch::AnyScheduler(shared_from_this()); }

private:
    struct Item {
        dispatch::TimeInterval time;
        // Breaks ties between items with equal times in the order they were added.
        std::uint64_t sequence;
        std::function<void()> action;
    };
    struct Repeat : dispatch::ScheduledCancellable, std::enable_shared_from_this<Repeat> {
        std::function<void()> action;
        dispatch::TimeInterval interval = 0;
        std::weak_ptr<VirtualScheduler> owner;
        std::mutex mutex;
        bool cancelled = false;
        void arm(dispatch::TimeInterval after) {
            auto scheduler = owner.lock();
            if (!scheduler) return;
            std::weak_ptr<Repeat> weak = shared_from_this();
            scheduler->scheduleAfter(after, [weak] {
                auto self = weak.lock();
                if (!self) return;
                std::function<void()> a;
                {
                    std::lock_guard lock(self->mutex);
                    if (self->cancelled) return;
                    // A copy is run, so a cancel from inside the action does not destroy the
                    // closure while it is executing.
                    a = self->action;
                }
                a();
                // Re-arming happens even if the action has just cancelled; the next item then sees
                // the flag and stops.
                self->arm(self->interval);
            });
        }
        void cancel() override {
            // Declared before the lock so that it is destroyed after the unlock: destructors of
            // captured objects then run without the mutex held.
            std::function<void()> dropped;
            std::lock_guard lock(mutex);
            cancelled = true;
            dropped = std::move(action);
        }
    };

    mutable std::mutex mutex_;
    dispatch::TimeInterval now_ = 0;
    std::uint64_t next_ = 0;
    std::vector<Item> items_;
};

inline std::shared_ptr<VirtualScheduler> makeVirtualScheduler() { return std::make_shared<VirtualScheduler>(); }

}  // namespace reactivetest
