#include <deque>
#include <mutex>
#include <thread>

#include "platform/foundation/NotificationCenter.h"

namespace foundation {

namespace {

using NotificationSubscriber = reactive::SubscriberPtr<Notification, reactive::Never>;

// One subscription to the centre: the observer token, the subscriber, and a small gate so
// concurrent posts reach the subscriber one after another without holding a lock while it runs.
class NotificationSubscription final : public reactive::Subscription,
                                       public std::enable_shared_from_this<NotificationSubscription> {
public:
    explicit NotificationSubscription(NotificationSubscriber subscriber) : subscriber_(std::move(subscriber)) {}

    void attach(NotificationObserverToken token) {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;  // cancelled from receiveSubscription: the token removes itself
        token_ = std::move(token);
    }

    void deliver(const Notification& notification) {
        std::unique_lock lock(mutex_);
        if (cancelled_) return;
        if (running_ && runner_ == std::this_thread::get_id()) {
            // A post from inside our own delivery: a nested synchronous call, as on the platform.
            auto subscriber = subscriber_;
            lock.unlock();
            subscriber->receive(notification);
            return;
        }
        queue_.push_back(notification);
        if (running_) return;
        running_ = true;
        runner_ = std::this_thread::get_id();
        while (!queue_.empty() && !cancelled_) {
            Notification next = std::move(queue_.front());
            queue_.pop_front();
            auto subscriber = subscriber_;
            lock.unlock();
            subscriber->receive(std::move(next));
            lock.lock();
        }
        queue_.clear();
        running_ = false;
    }

    void cancel() override {
        NotificationObserverToken token;
        NotificationSubscriber subscriber;
        {
            std::lock_guard lock(mutex_);
            if (cancelled_) return;
            cancelled_ = true;
            token = std::move(token_);
            subscriber = std::move(subscriber_);
            queue_.clear();
        }
        token.remove();
    }

private:
    std::mutex mutex_;
    NotificationSubscriber subscriber_;
    NotificationObserverToken token_;
    std::deque<Notification> queue_;
    bool cancelled_ = false;
    bool running_ = false;
    std::thread::id runner_;
};

}  // namespace

reactive::AnyPublisher<Notification, reactive::Never> NotificationCenter::publisher(
    std::optional<Notification::Name> name, const void* object) {
    // The centre is captured weakly through its state: a publisher outliving its centre
    // subscribes to nothing.
    std::weak_ptr<detail::NotificationCenterState> weakState = state_;
    return reactive::AnyPublisher<Notification, reactive::Never>(
        [weakState, name, object](NotificationSubscriber subscriber) {
            auto subscription = std::make_shared<NotificationSubscription>(subscriber);
            subscriber->receiveSubscription(subscription);
            const auto state = weakState.lock();
            if (!state) return;
            std::weak_ptr<NotificationSubscription> weak = subscription;
            subscription->attach(addObserverTo(
                state, name,
                [weak](const Notification& notification) {
                    if (auto strong = weak.lock()) strong->deliver(notification);
                },
                object));
        });
}

}  // namespace foundation
