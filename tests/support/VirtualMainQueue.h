#pragma once
// Puts the main queue in virtual time with nothing pending for the life of a test, and drops
// whatever the test left behind (timers, delayed work) so the next test starts clean.
// Hold one as a fixture member: `dispatch::VirtualMainQueue mainQueue;`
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
    TimeInterval now() const { return MainQueue::now(); }
    bool runUntil(const std::function<bool()>& predicate, double realTimeoutSeconds = 10) {
        return MainQueue::runUntil(predicate, realTimeoutSeconds);
    }
};

}  // namespace dispatch
