/*
 * Turns a scheduler's repeating callback into a publisher of clock readings that never completes
 * by itself. Each subscriber gets its own timer and its own subscription, which is handed over
 * before the timer exists, so a cancel can arrive in between. The subscription's mutex settles
 * that race: whichever of the cancel and the timer's arrival comes second cancels the timer.
 */
#include "platform/reactive/Timer.h"

#include <mutex>

namespace reactive {

namespace {
class TimerSubscription final : public Subscription {
public:
    void setTimer(std::shared_ptr<dispatch::ScheduledCancellable> timer) {
        bool cancelNow = false;
        {
            std::lock_guard lock(mutex_);
            if (cancelled_) {
                cancelNow = true;
            } else {
                timer_ = timer;
            }
        }
        if (cancelNow && timer) timer->cancel();
    }
    void cancel() override {
        std::shared_ptr<dispatch::ScheduledCancellable> timer;
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
            timer = std::move(timer_);
        }
        // Called after the mutex is released, so a timer whose cancel calls back into this object
        // cannot deadlock.
        if (timer) timer->cancel();
    }
    bool isCancelled() {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }

private:
    std::mutex mutex_;
    bool cancelled_ = false;
    std::shared_ptr<dispatch::ScheduledCancellable> timer_;
};
}  // namespace

AnyPublisher<dispatch::TimeInterval, Never> timerPublisher(dispatch::TimeInterval interval,
                                                          dispatch::AnyScheduler scheduler) {
    return AnyPublisher<dispatch::TimeInterval, Never>([interval, scheduler](SubscriberPtr<dispatch::TimeInterval, Never> s) {
        auto subscription = std::make_shared<TimerSubscription>();
        s->receiveSubscription(subscription);
        if (subscription->isCancelled()) return;
        // The subscription keeps the timer, so a strong capture here could close an ownership
        // loop.
        std::weak_ptr<TimerSubscription> weak = subscription;
        // The timer holds the subscriber; cancelling the timer releases it.
        subscription->setTimer(scheduler.scheduleRepeating(interval, interval, [weak, s, scheduler] {
            auto sub = weak.lock();
            if (!sub || sub->isCancelled()) return;
            s->receive(scheduler.now());
        }));
    });
}

}  // namespace reactive
