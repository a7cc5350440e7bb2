#pragma once
// Runs work at once on the calling thread; delayed and repeating work also run once, at once.
#include "platform/dispatch/Scheduler.h"

namespace dispatch {

class ImmediateScheduler final : public Scheduler {
public:
    TimeInterval now() const override;  // steady real time
    void schedule(std::function<void()> action) override;
    void scheduleAfter(TimeInterval delay, std::function<void()> action) override;
    std::shared_ptr<ScheduledCancellable> scheduleRepeating(TimeInterval delay, TimeInterval interval,
                                                            std::function<void()> action) override;
};

// The same shared instance every call.
AnyScheduler immediateScheduler();

}  // namespace dispatch
