/*
 * A thin handle over a shared QueueCore, which does the queueing and running. Every async form
 * ends in enqueueAt with a deadline on the core's own clock: immediate work is due now, delayed
 * work at now plus the delay. Work items are wrapped in closures that call perform(), so they take
 * the same path as plain functions.
 */
#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <array>

#include "platform/dispatch/DispatchWorkItem.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/QueueCore.h"

namespace dispatch {

// The QoS is accepted but has no effect here; only the label and the concurrent attribute reach
// the core.
DispatchQueue::DispatchQueue(std::string label, Attributes attributes, QoS /*qos*/)
    : core_(detail::makeThreadQueue(std::move(label), attributes == Attributes::concurrent)) {}

DispatchQueue::DispatchQueue(std::string label, QoS qos, Attributes attributes)
    : DispatchQueue(std::move(label), attributes, qos) {}

DispatchQueue DispatchQueue::main() { return DispatchQueue(detail::mainQueueCore()); }

// The six queues are built once, on first use, and all are concurrent. Later calls return handles
// to the same cores.
DispatchQueue DispatchQueue::global(QoS qos) {
    // The main queue is made first so that it outlives the global queues at exit: their
    // threads may still post to it while they drain.
    static const auto queues = [] {
        (void)detail::mainQueueCore();
        static const char* const names[] = {"global.background",        "global.utility",
                                            "global.default",           "global.user-initiated",
                                            "global.user-interactive",  "global.unspecified"};
        std::array<std::shared_ptr<detail::QueueCore>, 6> made;
        for (std::size_t i = 0; i < made.size(); ++i) made[i] = detail::makeThreadQueue(names[i], true);
        return made;
    }();
    // The QoS value is the array index, so its enumerators must stay within 0 to 5 and match the
    // order of the names above.
    return DispatchQueue(queues[static_cast<std::size_t>(qos)]);
}

bool DispatchQueue::isMain() { return isMainThread(); }

const std::string& DispatchQueue::label() const { return core_->label(); }
bool DispatchQueue::isMainQueue() const { return core_->isMain(); }
bool DispatchQueue::isConcurrent() const { return core_->isConcurrent(); }
bool DispatchQueue::isCurrent() const { return core_->isCurrent(); }
TimeInterval DispatchQueue::now() const { return core_->now(); }

void DispatchQueue::async(std::function<void()> work) const { core_->enqueueAt(core_->now(), std::move(work)); }

void DispatchQueue::async(const std::shared_ptr<DispatchWorkItem>& item) const {
    // The closure holds a shared pointer, keeping the item alive until the queue has finished with
    // it.
    async([item] { item->perform(); });
}

void DispatchQueue::asyncAfter(TimeInterval delaySeconds, std::function<void()> work) const {
    // A negative delay counts as zero: with now at 10, a delay of -3 gives deadline 10 and a delay
    // of 2 gives 12.
    core_->enqueueAt(core_->now() + std::max(0.0, delaySeconds), std::move(work));
}

void DispatchQueue::asyncAfter(TimeInterval delaySeconds, const std::shared_ptr<DispatchWorkItem>& item) const {
    asyncAfter(delaySeconds, [item] { item->perform(); });
}

// The deadline is absolute, on the scale of this queue's now(), and is passed on without clamping.
void DispatchQueue::asyncAt(TimeInterval deadline, std::function<void()> work) const {
    core_->enqueueAt(deadline, std::move(work));
}

bool DispatchQueue::runIfIdle(const std::function<void()>& work) const { return core_->runIfIdle(work); }

void DispatchQueue::syncImpl(const std::function<void()>& work) const { core_->sync(work); }

}  // namespace dispatch
