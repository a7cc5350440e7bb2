#pragma once
// A timer source whose event handler runs on a queue, created suspended.
//
// Lifetime: the timer stops when its last shared_ptr is dropped (pending firings become
// no-ops), so an object that owns a timer and captures `this` in the handler is safe to destroy.
// resume() on a running timer and suspend() on a suspended one do nothing; cancel() is final,
// runs the cancel handler once on the queue, and makes every later call a no-op.
#include <functional>
#include <memory>
#include <mutex>

#include "platform/dispatch/DispatchQueue.h"

namespace dispatch {

class DispatchSourceTimer : public std::enable_shared_from_this<DispatchSourceTimer> {
public:
    static std::shared_ptr<DispatchSourceTimer> make(DispatchQueue queue);

    // First firing `deadlineSeconds` from now on the queue's clock, then every `repeatingSeconds`
    // (zero or negative: fires once). Rescheduling replaces the previous schedule.
    void schedule(TimeInterval deadlineSeconds, TimeInterval repeatingSeconds = 0);
    void setEventHandler(std::function<void()> handler);
    void setCancelHandler(std::function<void()> handler);

    void resume();
    void suspend();
    void cancel();

    bool isCancelled() const;
    bool isSuspended() const;
    const DispatchQueue& queue() const { return queue_; }

    explicit DispatchSourceTimer(DispatchQueue queue);  // use make()

private:
    void arm();  // mutex held
    void fire(unsigned long generation);

    DispatchQueue queue_;
    mutable std::mutex mutex_;
    std::function<void()> handler_;
    std::function<void()> cancelHandler_;
    TimeInterval nextDeadline_ = 0;
    TimeInterval interval_ = 0;
    bool scheduled_ = false;
    bool suspended_ = true;
    bool cancelled_ = false;
    bool fired_ = false;  // a one-shot schedule has already fired
    unsigned long generation_ = 0;
};

}  // namespace dispatch
