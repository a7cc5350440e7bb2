#pragma once
#include "platform/reactive/PassthroughSubject.h"

namespace reactive {

// A pass-through subject that can neither fail nor finish: it only accepts values.
template <class Output>
class PassthroughRelay : public AnyPublisher<Output, Never> {
public:
    PassthroughRelay() : PassthroughRelay(PassthroughSubject<Output, Never>()) {}

    void accept(Output value) const { subject_.send(std::move(value)); }
    void accept() const
        requires std::is_same_v<Output, Unit>
    {
        subject_.send(Unit{});
    }
    AnyPublisher<Output, Never> eraseToAnyPublisher() const { return *this; }

private:
    explicit PassthroughRelay(PassthroughSubject<Output, Never> subject)
        : AnyPublisher<Output, Never>(subject), subject_(std::move(subject)) {}
    PassthroughSubject<Output, Never> subject_;
};

}  // namespace reactive
