#pragma once
#include <memory>

#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Completion.h"

namespace reactive {

// What a publisher hands its subscriber first; cancelling it stops the upstream work.
// There is no demand: every subscription asks for all values.
class Subscription : public Cancellable {};
using SubscriptionPtr = std::shared_ptr<Subscription>;

// The receiving end of a publisher. A publisher calls receiveSubscription exactly once,
// before anything else, then receive for each value and at most one receiveCompletion.
// Calls to one subscriber never overlap: operators that merge several sources serialise
// them. They may come from any thread.
template <class Output, class Failure>
class Subscriber {
public:
    virtual ~Subscriber() = default;
    virtual void receiveSubscription(SubscriptionPtr subscription) = 0;
    virtual void receive(Output value) = 0;
    virtual void receiveCompletion(Completion<Failure> completion) = 0;
};

template <class Output, class Failure>
using SubscriberPtr = std::shared_ptr<Subscriber<Output, Failure>>;

}  // namespace reactive
