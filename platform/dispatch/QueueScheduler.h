#pragma once
// A scheduler over a DispatchQueue. Over the main queue it follows the main queue's clock,
// so in tests advancing the main queue advances this scheduler too.
// Repeating work keeps running until its cancellable is cancelled; a non-positive interval fires once.
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/Scheduler.h"

namespace dispatch {

class QueueScheduler final : public Scheduler {
public:
    explicit QueueScheduler(DispatchQueue queue);

    TimeInterval now() const override;
    void schedule(std::function<void()> action) override;
    void scheduleAfter(TimeInterval delay, std::function<void()> action) override;
    std::shared_ptr<ScheduledCancellable> scheduleRepeating(TimeInterval delay, TimeInterval interval,
                                                            std::function<void()> action) override;

    const DispatchQueue& queue() const { return queue_; }

private:
    DispatchQueue queue_;
};

AnyScheduler queueScheduler(DispatchQueue queue);
// The main queue's scheduler; the same shared instance every call.
AnyScheduler mainScheduler();

}  // namespace dispatch
