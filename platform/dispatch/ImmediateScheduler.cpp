/*
 * Actions run inside the scheduling call, with delay and interval ignored, so they have finished
 * when it returns and their exceptions reach the caller. An action that schedules another nests it
 * on the same stack.
 */
#include "platform/dispatch/ImmediateScheduler.h"

#include "platform/dispatch/QueueCore.h"

namespace dispatch {

namespace {
// Handed out after the single run is already over, so cancelling has nothing left to stop.
struct NothingToCancel final : ScheduledCancellable {
    void cancel() override {}
};
}  // namespace

TimeInterval ImmediateScheduler::now() const { return detail::steadySeconds(); }

void ImmediateScheduler::schedule(std::function<void()> action) { action(); }

void ImmediateScheduler::scheduleAfter(TimeInterval /*delay*/, std::function<void()> action) { action(); }

std::shared_ptr<ScheduledCancellable> ImmediateScheduler::scheduleRepeating(TimeInterval /*delay*/,
                                                                            TimeInterval /*interval*/,
                                                                            std::function<void()> action) {
    action();
    return std::make_shared<NothingToCancel>();
}

AnyScheduler immediateScheduler() {
    static const AnyScheduler instance(std::make_shared<ImmediateScheduler>());
    return instance;
}

}  // namespace dispatch
