#pragma once
// Puts the main queue in virtual time with nothing pending for the life of a test, and drops
// whatever the test left behind (timers, delayed work) so the next test starts clean.
// Hold one as a fixture member: `dispatch::VirtualMainQueue mainQueue;`
#include <chrono>
#include <functional>

#include "platform/dispatch/MainQueue.h"

namespace dispatch {

class VirtualMainQueue {
public:
    VirtualMainQueue() {
        MainQueue::useVirtualClock();
        MainQueue::reset();
    }
    ~VirtualMainQueue() {
        MainQueue::useVirtualClock();
        MainQueue::reset();
    }
    VirtualMainQueue(const VirtualMainQueue&) = delete;
    VirtualMainQueue& operator=(const VirtualMainQueue&) = delete;

    std::size_t runUntilIdle() { return MainQueue::runUntilIdle(); }
    std::size_t advance(TimeInterval seconds) { return MainQueue::advance(seconds); }
    bool runUntil(const std::function<bool()>& predicate, double realTimeoutSeconds = 10) {
        return MainQueue::runUntil(predicate, realTimeoutSeconds);
    }
    // The same for work that waits on the main queue's clock as well as on answers from other
    // threads (a write sent again a moment after its answer was lost): whenever the predicate does
    // not hold yet, the clock moves on by `step`. False once the real deadline passes.
    bool runUntilMovingTheClock(const std::function<bool()>& predicate, double realTimeoutSeconds = 30,
                                TimeInterval step = 0.25) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeoutSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (MainQueue::runUntil(predicate, 0.02)) return true;
            MainQueue::advance(step);
        }
        return predicate();
    }
};

}  // namespace dispatch
