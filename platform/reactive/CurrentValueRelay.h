/*
 * Holds a current-value subject and exposes only its value side, so no completion can be sent
 * through the relay.
 */
#pragma once
#include "platform/reactive/CurrentValueSubject.h"

namespace reactive {

// A current-value subject that can neither fail nor finish.
template <class Output>
class CurrentValueRelay : public AnyPublisher<Output, Never> {
public:
    explicit CurrentValueRelay(Output initial) : CurrentValueRelay(CurrentValueSubject<Output, Never>(std::move(initial))) {}

    Output value() const { return subject_.value(); }
    void accept(Output value) const { subject_.send(std::move(value)); }
    AnyPublisher<Output, Never> eraseToAnyPublisher() const { return *this; }

private:
    // The base is initialised before subject_, so it copies the handle first and the move comes
    // after; both share one core.
    explicit CurrentValueRelay(CurrentValueSubject<Output, Never> subject)
        : AnyPublisher<Output, Never>(subject), subject_(std::move(subject)) {}
    CurrentValueSubject<Output, Never> subject_;
};

}  // namespace reactive
