/*
 * Subscribes on construction and lets the two callbacks write into a state shared with the
 * recorder, which the readers copy from under its mutex. The callbacks hold that state and not the
 * recorder itself, so they stay valid wherever the recorder is moved.
 */
#pragma once
// Subscribes to a publisher and keeps what it sends, thread-safely, for assertions:
//
//     auto r = reactivetest::record(model.text.publisher());
//     EXPECT_EQ(r.values(), (std::vector<std::string>{"start", "ab"}));
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/reactive/AnyPublisher.h"

namespace reactivetest {

template <class O, class F>
class Recorder {
public:
    // The state exists before the subscription starts, since a publisher may send values, or even
    // complete, before sink returns.
    explicit Recorder(const reactive::AnyPublisher<O, F>& publisher) : state_(std::make_shared<State>()) {
        auto st = state_;
        cancellable_ = publisher.sink(
            [st](reactive::Completion<F> c) {
                std::lock_guard lock(st->mutex);
                st->completion.emplace(std::move(c));
            },
            [st](O v) {
                std::lock_guard lock(st->mutex);
                st->values.push_back(std::move(v));
            });
    }

    std::vector<O> values() const {
        std::lock_guard lock(state_->mutex);
        return state_->values;
    }
    std::optional<reactive::Completion<F>> completion() const {
        std::lock_guard lock(state_->mutex);
        return state_->completion;
    }
    bool finished() const {
        auto c = completion();
        return c && c->isFinished();
    }
    // Empty both while the publisher is still running and after it finished normally; finished()
    // tells the two apart.
    std::optional<F> failure() const {
        auto c = completion();
        if (c && c->isFailure()) return c->error();
        return std::nullopt;
    }
    // What was recorded so far stays readable.
    void cancel() { cancellable_.cancel(); }

private:
    struct State {
        std::mutex mutex;
        std::vector<O> values;
        std::optional<reactive::Completion<F>> completion;
    };
    std::shared_ptr<State> state_;
    reactive::AnyCancellable cancellable_;
};

// Takes the output and failure types from the publisher, so a test need not spell them out.
template <class P>
auto record(const P& publisher) {
    return Recorder<reactive::OutputOf<P>, reactive::FailureOf<P>>(publisher);
}

}  // namespace reactivetest
