#pragma once
#include "platform/reactive/AnyPublisher.h"

namespace reactive {

// Sends one value to each subscriber, then finishes. `Just(5).setFailureType<MyError>()`.
template <class Output>
class Just : public AnyPublisher<Output, Never> {
public:
    explicit Just(Output value) : AnyPublisher<Output, Never>(detail::sequencePublisher<Output, Never>({std::move(value)}, true)) {}
};

}  // namespace reactive
