#pragma once
#include <memory>

#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/detail/SubjectCore.h"

namespace reactive {

// A subject that keeps its latest value and hands it to every new subscriber first. A handle:
// copies share one subject. send() may be called from any thread.
template <class Output, class Failure = Never>
class CurrentValueSubject : public AnyPublisher<Output, Failure> {
public:
    explicit CurrentValueSubject(Output initial)
        : CurrentValueSubject(std::make_shared<detail::SubjectCore<Output, Failure>>(), std::move(initial)) {}

    Output value() const { return *core_->remembered(); }
    // Remembers the value, then sends it (ignored after completion).
    void send(Output value) const { core_->sendRemembering(std::move(value)); }
    void setValue(Output value) const { send(std::move(value)); }
    void send(Completion<Failure> completion) const { core_->complete(std::move(completion)); }

    AnyPublisher<Output, Failure> eraseToAnyPublisher() const { return *this; }

private:
    CurrentValueSubject(std::shared_ptr<detail::SubjectCore<Output, Failure>> core, Output initial)
        : AnyPublisher<Output, Failure>([core](SubscriberPtr<Output, Failure> s) { core->subscribe(std::move(s), detail::SubjectCore<Output, Failure>::Replay::whileLive); }),
          core_(std::move(core)) {
        core_->setRemembered(std::move(initial));
    }

    std::shared_ptr<detail::SubjectCore<Output, Failure>> core_;
};

}  // namespace reactive
