#pragma once
#include "platform/reactive/AnyPublisher.h"

namespace reactive {

// Sends nothing; finishes at once unless completeImmediately is false (then it never ends).
template <class Output, class Failure = Never>
class Empty : public AnyPublisher<Output, Failure> {
public:
    explicit Empty(bool completeImmediately = true)
        : AnyPublisher<Output, Failure>(detail::sequencePublisher<Output, Failure>({}, completeImmediately)) {}
};

}  // namespace reactive
