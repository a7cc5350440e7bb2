#pragma once
#include <memory>

#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/detail/SubjectCore.h"

namespace reactive {

// Hands each sent value to the subscribers present at that moment; nothing is replayed except
// the completion, which late subscribers get at once. A handle: copies share one subject, and
// it can be used directly as a publisher. send() may be called from any thread; events reach
// each subscriber one at a time, each sender's in its own order. A send that finds another
// thread delivering is handed to that thread and returns before its delivery.
template <class Output, class Failure = Never>
class PassthroughSubject : public AnyPublisher<Output, Failure> {
public:
    PassthroughSubject() : PassthroughSubject(std::make_shared<detail::SubjectCore<Output, Failure>>()) {}

    void send(Output value) const { core_->send(std::move(value)); }
    void send() const
        requires std::is_same_v<Output, Unit>
    {
        core_->send(Unit{});
    }
    void send(Completion<Failure> completion) const { core_->complete(std::move(completion)); }

    AnyPublisher<Output, Failure> eraseToAnyPublisher() const { return *this; }

private:
    explicit PassthroughSubject(std::shared_ptr<detail::SubjectCore<Output, Failure>> core)
        : AnyPublisher<Output, Failure>([core](SubscriberPtr<Output, Failure> s) { core->subscribe(std::move(s), detail::SubjectCore<Output, Failure>::Replay::none); }),
          core_(std::move(core)) {}

    std::shared_ptr<detail::SubjectCore<Output, Failure>> core_;
};

}  // namespace reactive
