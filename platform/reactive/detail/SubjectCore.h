#pragma once
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/reactive/Completion.h"
#include "platform/reactive/Subscriber.h"
#include "platform/reactive/detail/SerialGate.h"

namespace reactive::detail {

// The multicast heart of subjects, published properties and share(): a list of subscribers
// served one event at a time. Subscriptions hold the core weakly, so a subject left by all
// its owners goes away; cancelling or completing drops every link between the two.
template <class O, class F>
class SubjectCore : public std::enable_shared_from_this<SubjectCore<O, F>> {
public:
    class Inner : public Subscription {
    public:
        Inner(std::weak_ptr<SubjectCore> core, SubscriberPtr<O, F> downstream)
            : core_(std::move(core)), downstream_(std::move(downstream)) {}

        void cancel() override {
            SubscriberPtr<O, F> dropped;
            {
                std::lock_guard lock(mutex_);
                dropped = std::move(downstream_);
            }
            if (auto core = core_.lock()) core->remove(this);
        }
        void deliver(const O& value) {
            SubscriberPtr<O, F> d;
            {
                std::lock_guard lock(mutex_);
                d = downstream_;
            }
            if (d) d->receive(value);
        }
        void complete(const Completion<F>& completion) {
            SubscriberPtr<O, F> d;
            {
                std::lock_guard lock(mutex_);
                d = std::move(downstream_);
            }
            if (d) d->receiveCompletion(completion);
        }
        bool isLive() {
            std::lock_guard lock(mutex_);
            return downstream_ != nullptr;
        }

    private:
        std::weak_ptr<SubjectCore> core_;
        std::mutex mutex_;
        SubscriberPtr<O, F> downstream_;
    };

    // Called when the last subscriber left (cancelled); used by share().
    std::function<void()> onEmpty;

    void send(O value) { deliver(std::move(value), false); }

    // Also remembers the value for new subscribers (current-value subjects, replaying share).
    // value() sees it at once; the replay copy changes in turn with the deliveries, so a
    // subscriber joining meanwhile gets each value once.
    void sendRemembering(O value) {
        {
            std::lock_guard lock(mutex_);
            if (completion_) return;
            current_ = value;
        }
        deliver(std::move(value), true);
    }

    // Remembers the value, sends it and finishes, as one step (a fulfilled future).
    void completeWithValue(O value) {
        auto self = this->shared_from_this();
        gate_.run([self, v = std::move(value)] {
            std::vector<std::shared_ptr<Inner>> targets;
            auto completion = Completion<F>::finished();
            {
                std::lock_guard lock(self->mutex_);
                if (self->completion_) return;
                self->current_ = v;
                self->replay_ = v;
                self->completion_ = completion;
                targets.swap(self->inners_);
            }
            for (auto& inner : targets) {
                inner->deliver(v);
                inner->complete(completion);
            }
        });
    }

    void complete(Completion<F> completion) {
        auto self = this->shared_from_this();
        gate_.run([self, completion] {
            std::vector<std::shared_ptr<Inner>> targets;
            {
                std::lock_guard lock(self->mutex_);
                if (self->completion_) return;
                self->completion_ = completion;
                targets.swap(self->inners_);
            }
            for (auto& inner : targets) inner->complete(completion);
        });
    }

    enum class Replay {
        none,             // pass-through
        whileLive,        // the remembered value, unless completed (current-value subject)
        evenAfterCompletion  // the remembered value, then the completion (future, replaying share)
    };

    // afterwards runs in turn with the events, once the subscriber is in (share() connects there).
    void subscribe(SubscriberPtr<O, F> subscriber, Replay replay, std::function<void()> afterwards = nullptr) {
        auto self = this->shared_from_this();
        gate_.run([self, subscriber, replay, afterwards] {
            auto inner = std::make_shared<Inner>(self, subscriber);
            subscriber->receiveSubscription(inner);
            std::optional<Completion<F>> done;
            std::optional<O> initial;
            {
                std::lock_guard lock(self->mutex_);
                done = self->completion_;
                if (replay == Replay::evenAfterCompletion || (replay == Replay::whileLive && !done)) {
                    initial = self->replay_;
                }
                if (!done && inner->isLive()) self->inners_.push_back(inner);
            }
            if (initial) inner->deliver(*initial);
            if (done) inner->complete(*done);
            if (afterwards) afterwards();
        });
    }

    // Like subscribe(subscriber, true), with the value to hand first given by the caller.
    void subscribeWithInitial(SubscriberPtr<O, F> subscriber, std::function<std::optional<O>()> initial) {
        auto self = this->shared_from_this();
        gate_.run([self, subscriber, initial = std::move(initial)] {
            auto inner = std::make_shared<Inner>(self, subscriber);
            subscriber->receiveSubscription(inner);
            std::optional<Completion<F>> done;
            {
                std::lock_guard lock(self->mutex_);
                done = self->completion_;
                if (!done && inner->isLive()) self->inners_.push_back(inner);
            }
            if (auto first = initial()) inner->deliver(*first);
            if (done) inner->complete(*done);
        });
    }

    void setRemembered(std::optional<O> value) {
        std::lock_guard lock(mutex_);
        current_ = value;
        replay_ = std::move(value);
    }
    std::optional<O> remembered() const {
        std::lock_guard lock(mutex_);
        return current_;
    }
    bool isCompleted() const {
        std::lock_guard lock(mutex_);
        return completion_.has_value();
    }
    std::size_t subscriberCount() const {
        std::lock_guard lock(mutex_);
        return inners_.size();
    }

private:
    void deliver(O value, bool remember) {
        auto self = this->shared_from_this();
        gate_.run([self, v = std::move(value), remember] {
            std::vector<std::shared_ptr<Inner>> targets;
            {
                std::lock_guard lock(self->mutex_);
                if (self->completion_) return;
                if (remember) self->replay_ = v;
                targets = self->inners_;
            }
            for (auto& inner : targets) inner->deliver(v);
        });
    }

    void remove(Inner* inner) {
        std::function<void()> emptied;
        {
            std::lock_guard lock(mutex_);
            auto it = std::find_if(inners_.begin(), inners_.end(), [&](auto& p) { return p.get() == inner; });
            if (it == inners_.end()) return;
            inners_.erase(it);
            if (inners_.empty()) emptied = onEmpty;
        }
        if (emptied) emptied();
    }

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Inner>> inners_;
    std::optional<Completion<F>> completion_;
    std::optional<O> current_;  // the latest value sent
    std::optional<O> replay_;   // the latest value delivered, handed to new subscribers
    SerialGate gate_;
};

}  // namespace reactive::detail
