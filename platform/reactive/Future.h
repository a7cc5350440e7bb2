#pragma once
#include <atomic>
#include <functional>
#include <memory>

#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/detail/SubjectCore.h"

namespace reactive {

// Runs its closure once, at creation, and hands the one result the promise receives to every
// subscriber, present or later. Calls of the promise after the first are ignored; the promise
// may be called from any thread. Wrap it in Deferred for a fresh run per subscription.
template <class Output, class Failure = Never>
class Future : public AnyPublisher<Output, Failure> {
public:
    using Promise = std::function<void(Result<Output, Failure>)>;

    explicit Future(std::function<void(Promise)> attemptToFulfill)
        : Future(std::make_shared<State>(), std::move(attemptToFulfill)) {}

private:
    struct State {
        std::shared_ptr<detail::SubjectCore<Output, Failure>> core =
            std::make_shared<detail::SubjectCore<Output, Failure>>();
        std::atomic<bool> fulfilled{false};
    };

    Future(std::shared_ptr<State> state, std::function<void(Promise)> attemptToFulfill)
        : AnyPublisher<Output, Failure>(
              [core = state->core](SubscriberPtr<Output, Failure> s) { core->subscribe(std::move(s), detail::SubjectCore<Output, Failure>::Replay::evenAfterCompletion); }) {
        Promise promise = [state](Result<Output, Failure> result) {
            if (state->fulfilled.exchange(true)) return;
            if (result.isSuccess()) {
                state->core->completeWithValue(std::move(result).value());
            } else {
                state->core->complete(Completion<Failure>::failure(std::move(result).error()));
            }
        };
        attemptToFulfill(std::move(promise));
    }
};

}  // namespace reactive
