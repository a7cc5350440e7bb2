#pragma once
#include <vector>

#include "platform/reactive/AnyPublisher.h"

namespace reactive {

// Sends the values in order to each subscriber, then finishes.
template <class Output, class Failure = Never>
class Sequence : public AnyPublisher<Output, Failure> {
public:
    explicit Sequence(std::vector<Output> values)
        : AnyPublisher<Output, Failure>(detail::sequencePublisher<Output, Failure>(std::move(values), true)) {}
};

}  // namespace reactive
