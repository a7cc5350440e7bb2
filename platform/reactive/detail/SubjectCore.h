#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/reactive/Completion.h"
#include "platform/reactive/Subscriber.h"
#include "platform/reactive/detail/SerialGate.h"

namespace reactive::detail {

// The typed steps of a subject, one static table per pair of types: everything else of a
// subject is compiled once (SubjectCore.cpp) on values, completions and subscribers held
// untyped, since a subject is made for every published property and shared stream.
struct SubjectOps {
    void (*receiveSubscription)(void* subscriber, SubscriptionPtr subscription);
    void (*receive)(void* subscriber, const void* value);
    void (*receiveCompletion)(void* subscriber, const void* completion);
};

// The multicast heart of subjects, published properties and share(): a list of subscribers
// served one event at a time. Subscriptions hold the core weakly, so a subject left by all
// its owners goes away; cancelling or completing drops every link between the two.
class SubjectCoreBase : public std::enable_shared_from_this<SubjectCoreBase> {
public:
    enum class Replay {
        none,                // pass-through
        whileLive,           // the remembered value, unless completed (current-value subject)
        evenAfterCompletion  // the remembered value, then the completion (future, replaying share)
    };

    // Called when the last subscriber left (cancelled); used by share().
    std::function<void()> onEmpty;

    bool isCompleted() const;
    std::size_t subscriberCount() const;

protected:
    // A value or completion, boxed once and shared by every delivery and the replay.
    using Boxed = std::shared_ptr<const void>;

    explicit SubjectCoreBase(const SubjectOps& ops);
    ~SubjectCoreBase();

    void deliver(Boxed value, bool remember);
    void sendRemembering(Boxed value);
    void completeWithValue(Boxed value, Boxed finished);
    void complete(Boxed completion);
    void subscribe(std::shared_ptr<void> subscriber, Replay replay, std::function<void()> afterwards);
    void subscribeWithInitial(std::shared_ptr<void> subscriber, std::function<Boxed()> initial);
    void setRemembered(Boxed value);
    Boxed remembered() const;

private:
    class Inner;
    void remove(Inner* inner);

    const SubjectOps& ops_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Inner>> inners_;
    Boxed completion_;  // set once completed
    Boxed current_;     // the latest value sent
    Boxed replay_;      // the latest value delivered, handed to new subscribers
    SerialGate gate_;
};

template <class O, class F>
class SubjectCore final : public SubjectCoreBase {
public:
    SubjectCore() : SubjectCoreBase(kOps) {}

    void send(O value) { deliver(box(std::move(value)), false); }

    // Also remembers the value for new subscribers (current-value subjects, replaying share).
    // remembered() sees it at once; the replay copy changes in turn with the deliveries, so a
    // subscriber joining meanwhile gets each value once.
    void sendRemembering(O value) { SubjectCoreBase::sendRemembering(box(std::move(value))); }

    // Remembers the value, sends it and finishes, as one step (a fulfilled future).
    void completeWithValue(O value) {
        SubjectCoreBase::completeWithValue(box(std::move(value)), std::make_shared<const Completion<F>>(Completion<F>::finished()));
    }

    void complete(Completion<F> completion) {
        SubjectCoreBase::complete(std::make_shared<const Completion<F>>(std::move(completion)));
    }

    // afterwards runs in turn with the events, once the subscriber is in (share() connects there).
    void subscribe(SubscriberPtr<O, F> subscriber, Replay replay, std::function<void()> afterwards = nullptr) {
        SubjectCoreBase::subscribe(std::move(subscriber), replay, std::move(afterwards));
    }

    // Like subscribe(subscriber, whileLive), with the value to hand first given by the caller.
    void subscribeWithInitial(SubscriberPtr<O, F> subscriber, std::function<std::optional<O>()> initial) {
        SubjectCoreBase::subscribeWithInitial(std::move(subscriber), [initial = std::move(initial)]() -> Boxed {
            auto first = initial();
            return first ? box(std::move(*first)) : nullptr;
        });
    }

    void setRemembered(std::optional<O> value) {
        SubjectCoreBase::setRemembered(value ? box(std::move(*value)) : nullptr);
    }
    std::optional<O> remembered() const {
        auto value = SubjectCoreBase::remembered();
        if (!value) return std::nullopt;
        return *static_cast<const O*>(value.get());
    }

private:
    static Boxed box(O value) { return std::make_shared<const O>(std::move(value)); }
    static Subscriber<O, F>* typed(void* subscriber) { return static_cast<Subscriber<O, F>*>(subscriber); }

    static constexpr SubjectOps kOps{
        [](void* s, SubscriptionPtr subscription) { typed(s)->receiveSubscription(std::move(subscription)); },
        [](void* s, const void* value) { typed(s)->receive(*static_cast<const O*>(value)); },
        [](void* s, const void* completion) { typed(s)->receiveCompletion(*static_cast<const Completion<F>*>(completion)); },
    };
};

}  // namespace reactive::detail
