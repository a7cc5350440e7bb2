#pragma once
// A timer on the main queue's run loop. The run loop keeps a valid timer alive, so the
// caller may drop its pointer; invalidate() (from the main thread, or any thread) stops it for good.
#include <functional>
#include <memory>
#include <mutex>

#include "platform/dispatch/Scheduler.h"

namespace dispatch {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    // Fires `interval` seconds from now on the main queue's clock, then every `interval`
    // seconds if `repeats`. A non-positive interval counts as a tiny positive one.
    static std::shared_ptr<Timer> scheduledTimer(TimeInterval interval, bool repeats,
                                                 std::function<void(Timer&)> block);

    void invalidate();
    bool isValid() const;
    TimeInterval timeInterval() const { return interval_; }
    // Runs the block now; a non-repeating timer is then invalidated.
    void fire();

    Timer(TimeInterval interval, bool repeats, std::function<void(Timer&)> block);  // use scheduledTimer()

private:
    void scheduleNext(TimeInterval deadline);
    void tick(TimeInterval deadline);

    TimeInterval interval_;
    bool repeats_;
    std::function<void(Timer&)> block_;
    mutable std::mutex mutex_;
    bool valid_ = true;
};

}  // namespace dispatch
