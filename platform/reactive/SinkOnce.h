#pragma once
// A subscription that ends by itself (a request, the work of one tap), kept in its owner's bag
// only until it has ended:
//
//     sinkOnce(env.services->jobs.twoClicksApply(id).receiveOn(env.scheduler), cancellables,
//              [weak](const Completion<JobServiceError>& completion) { ... },
//              [weak](const ApplyAnswer& answer) { ... });
//
// The completion runs first, then the entry is marked as ended; the bag drops it on its next use.
#include <functional>
#include <utility>

#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"

namespace reactive {

template <Publisher P>
void sinkOnce(const P& publisher, SubscriptionBag& bag, std::function<void(Completion<FailureOf<P>>)> receiveCompletion,
              std::function<void(OutputOf<P>)> receiveValue) {
    auto ticket = bag.reserve();
    auto subscription = publisher.eraseToAnyPublisher().sink(
        [ticket, receiveCompletion = std::move(receiveCompletion)](Completion<FailureOf<P>> completion) {
            if (receiveCompletion) receiveCompletion(std::move(completion));
            ticket.finish();
        },
        std::move(receiveValue));
    bag.insert(ticket, std::move(subscription));
}

// For a publisher that cannot fail: only its values matter.
template <Publisher P>
    requires std::is_same_v<FailureOf<P>, Never>
void sinkOnce(const P& publisher, SubscriptionBag& bag, std::function<void(OutputOf<P>)> receiveValue) {
    sinkOnce(publisher, bag, nullptr, std::move(receiveValue));
}

}  // namespace reactive
