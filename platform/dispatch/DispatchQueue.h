#pragma once
// Work queues: the main queue (a run loop on the program's main thread, see MainQueue.h),
// labelled serial and concurrent queues on real threads, and one global concurrent queue
// per quality of service.
//
// A DispatchQueue is a cheap handle; copies name the same queue. When the last handle of a
// labelled queue goes away, work already due runs to completion (the queue drains), delayed
// work that is not yet due is dropped, and the queue's threads are joined. Pending work does
// not keep its queue alive; work that captures its own queue's handle does, until it has run.
//
// A work item that throws on a labelled or global queue ends the program with a message (as
// an uncaught exception on a thread would); on the main queue the exception leaves the call
// that was pumping it (runUntilIdle, advance, runUntil, run). An exception thrown by the
// closure passed to sync() reaches the caller of sync().
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/dispatch/Scheduler.h"

namespace dispatch {

// Accepted for fidelity with callers that name a quality of service; threads do not honour it.
enum class QoS { background, utility, defaultQoS, userInitiated, userInteractive, unspecified };

class DispatchWorkItem;

namespace detail {
class QueueCore;
}

class DispatchQueue {
public:
    enum class Attributes { serial, concurrent };

    explicit DispatchQueue(std::string label, Attributes attributes = Attributes::serial,
                           QoS qos = QoS::unspecified);
    DispatchQueue(std::string label, QoS qos, Attributes attributes = Attributes::serial);

    // The program's main queue; its clock is virtual or real (MainQueue::useVirtualClock/useRealClock).
    static DispatchQueue main();
    // Process-wide concurrent queue for the quality of service; lives until process exit.
    static DispatchQueue global(QoS qos = QoS::defaultQoS);
    // True on the main thread, or on a thread that is currently pumping the main queue.
    static bool isMain();

    const std::string& label() const;
    bool isMainQueue() const;
    bool isConcurrent() const;
    // True when the calling thread is running work of this queue.
    bool isCurrent() const;

    // Seconds on this queue's clock: steady real time, or the main queue's virtual clock.
    TimeInterval now() const;

    void async(std::function<void()> work) const;
    void async(const std::shared_ptr<DispatchWorkItem>& item) const;
    // Negative delays count as zero.
    void asyncAfter(TimeInterval delaySeconds, std::function<void()> work) const;
    void asyncAfter(TimeInterval delaySeconds, const std::shared_ptr<DispatchWorkItem>& item) const;
    // Runs at an absolute time of this queue's clock (now() + delay).
    void asyncAt(TimeInterval deadline, std::function<void()> work) const;

    // Runs the closure on the queue and returns its value once it has run. Calling sync on the
    // serial queue (or main queue) the caller is already running on would deadlock: it throws
    // std::logic_error instead. On a concurrent queue the closure runs on the calling thread.
    template <class F>
    auto sync(F&& work) const -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            syncImpl([&work] { work(); });
        } else if constexpr (std::is_reference_v<R>) {
            std::remove_reference_t<R>* result = nullptr;
            syncImpl([&work, &result] { result = &work(); });
            return static_cast<R>(*result);
        } else {
            std::optional<R> result;
            syncImpl([&work, &result] { result.emplace(work()); });
            return std::move(*result);
        }
    }

    // Runs the work at once on the calling thread, as this queue, when that cannot be told from
    // async(): a labelled serial queue with no work running or due. Returns false, having run
    // nothing, otherwise (and always for the main queue and concurrent queues). Saves waking the
    // queue's thread for work that would start at once anyway.
    bool runIfIdle(const std::function<void()>& work) const;

    friend bool operator==(const DispatchQueue& a, const DispatchQueue& b) { return a.core_ == b.core_; }

    // Internal: the shared queue object (used by the schedulers and timers of this layer).
    const std::shared_ptr<detail::QueueCore>& core() const { return core_; }
    explicit DispatchQueue(std::shared_ptr<detail::QueueCore> core) : core_(std::move(core)) {}

private:
    void syncImpl(const std::function<void()>& work) const;

    std::shared_ptr<detail::QueueCore> core_;
};

}  // namespace dispatch
