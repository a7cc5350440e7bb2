/*
 * Keeps one upstream connection for as long as there are subscribers. A subscriber joins the core,
 * whose follow-up callback opens the connection if none exists; the core's onEmpty callback closes
 * it when the last one leaves. The connection fields are guarded by the mutex, which is released
 * before subscribing to or cancelling the upstream.
 */
#pragma once
// share() and shareReplay(): one upstream subscription multicast through a subject core.
#include <cstdint>
#include <mutex>

#include "platform/reactive/detail/SubjectCore.h"

namespace reactive {
namespace detail {

template <class O, class F>
struct ShareState : std::enable_shared_from_this<ShareState<O, F>> {
    using Core = SubjectCore<O, F>;
    AnyPublisher<O, F> upstream;
    bool replay = false;
    std::shared_ptr<Core> core = std::make_shared<Core>();
    std::mutex mutex;
    bool connected = false;
    std::uint64_t connection = 0;  // bumped on every disconnect
    AnyCancellable upstreamCancellable;

    void subscribe(SubscriberPtr<O, F> s) {
        std::weak_ptr<ShareState> weak = this->shared_from_this();
        core->subscribe(std::move(s), replay ? Core::Replay::evenAfterCompletion : Core::Replay::none, [weak] {
            if (auto self = weak.lock()) self->connectIfNeeded();
        });
    }

    // Runs inside the core's gate, right after a subscriber joined.
    void connectIfNeeded() {
        std::uint64_t generation;
        {
            std::lock_guard lock(mutex);
            // A completed core is not reconnected, and the subscriber that caused this call may
            // already have cancelled.
            if (connected || core->isCompleted() || core->subscriberCount() == 0) return;
            connected = true;
            generation = connection;
        }
        // The sink closures hold the core, not this state: the state owns the cancellable of that
        // sink, so a strong reference back would form a cycle.
        auto target = core;
        bool remember = replay;
        AnyCancellable c = upstream.sink([target](Completion<F> done) { target->complete(std::move(done)); },
                                         [target, remember](O v) {
                                             if (remember) {
                                                 target->sendRemembering(std::move(v));
                                             } else {
                                                 target->send(std::move(v));
                                             }
                                         });
        // Destroyed before c, so on the early return the mutex is free when c cancels. For
        // example, generation 0 against connection 1 means a disconnect happened meanwhile.
        std::lock_guard lock(mutex);
        // Everybody left while the upstream was being subscribed: drop it (c cancels on scope exit).
        if (generation != connection) return;
        upstreamCancellable = std::move(c);
    }

    // The last subscriber left before the upstream completed: stop it; the next one reconnects.
    void disconnect() {
        // Declared outside the locked block so that the cancel below runs without the mutex.
        AnyCancellable dropped;
        {
            std::lock_guard lock(mutex);
            if (core->isCompleted()) return;
            connected = false;
            ++connection;
            dropped = std::move(upstreamCancellable);
            upstreamCancellable = AnyCancellable();
        }
        dropped.cancel();
    }
};

template <class O, class F>
AnyPublisher<O, F> sharePublisher(AnyPublisher<O, F> upstream, bool replay) {
    auto state = std::make_shared<ShareState<O, F>>();
    state->upstream = std::move(upstream);
    state->replay = replay;
    // The state owns the core and the core owns onEmpty, so the callback may only refer to the
    // state weakly.
    std::weak_ptr<ShareState<O, F>> weak = state;
    state->core->onEmpty = [weak] {
        if (auto s = weak.lock()) s->disconnect();
    };
    return AnyPublisher<O, F>([state](SubscriberPtr<O, F> s) { state->subscribe(std::move(s)); });
}

}  // namespace detail

template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::share() const {
    return detail::sharePublisher(*this, false);
}

template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::shareReplay() const {
    return detail::sharePublisher(*this, true);
}

}  // namespace reactive
