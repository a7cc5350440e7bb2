#pragma once
// A virtual-time scheduler that tests drive by hand. Nothing runs until advance() or run();
// due work runs in time order, then in the order it was scheduled (FIFO), and work scheduled
// by work runs in the same pass when it falls inside the advanced window.
// Posting is thread-safe; advance() and run() run the work on the calling thread. Repeating
// work runs until cancelled; a non-positive interval fires once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dispatch/Scheduler.h"

namespace dispatch {

class TestScheduler final : public Scheduler {
public:
    explicit TestScheduler(TimeInterval start = 0);

    TimeInterval now() const override;
    void schedule(std::function<void()> action) override;
    void scheduleAfter(TimeInterval delay, std::function<void()> action) override;
    std::shared_ptr<ScheduledCancellable> scheduleRepeating(TimeInterval delay, TimeInterval interval,
                                                            std::function<void()> action) override;

    // Moves the clock forward (zero runs what is due now); returns how many actions ran.
    std::size_t advance(TimeInterval by = 0);
    // Moves the clock to an absolute time (no-op backwards, apart from running what is due).
    std::size_t advanceTo(TimeInterval time);
    // Runs everything, moving the clock to each item's time. Work that keeps scheduling more
    // (a repeating schedule) would never end: after `maxActions` it throws std::logic_error.
    std::size_t run(std::size_t maxActions = 100000);

    std::size_t pendingCount() const;

private:
    struct Item {
        TimeInterval time;
        std::uint64_t sequence;
        std::function<void()> action;
    };
    struct Repeat;
    static bool later(const Item& a, const Item& b);
    void enqueue(TimeInterval at, std::function<void()> action);

    mutable std::mutex mutex_;
    TimeInterval now_;
    std::uint64_t nextSequence_ = 0;
    std::vector<Item> items_;  // heap ordered by (time, sequence)
};

struct TestSchedulerPair {
    std::shared_ptr<TestScheduler> scheduler;
    AnyScheduler any;
};

// A fresh test scheduler and its type-erased form: `auto [scheduler, any] = makeTestScheduler();`
TestSchedulerPair makeTestScheduler(TimeInterval start = 0);

}  // namespace dispatch
