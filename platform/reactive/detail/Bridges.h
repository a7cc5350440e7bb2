/*
 * Lets plain code consume a publisher, through callbacks, by blocking with a time limit, or
 * through a std::future. The other bridges are built on sink and keep their results in a shared
 * state guarded by a mutex. That state is owned by the callbacks as well as the caller, so an
 * event arriving after a timeout still finds it alive.
 */
#pragma once
// sink() and the blocking bridges.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/reactive/detail/Nodes.h"

namespace reactive {

template <class O, class F>
AnyCancellable AnyPublisher<O, F>::sink(std::function<void(Completion<F>)> receiveCompletion,
                                        std::function<void(O)> receiveValue) const {
    // One object is both the subscriber and the handle returned to the caller.
    auto node = std::make_shared<detail::SinkNode<O, F>>(std::move(receiveCompletion), std::move(receiveValue));
    subscribe(node);
    return AnyCancellable(std::shared_ptr<Cancellable>(node));
}

template <class O, class F>
AnyCancellable AnyPublisher<O, F>::sink(std::function<void(O)> receiveValue) const
    requires std::is_same_v<F, Never>
{
    return sink(nullptr, std::move(receiveValue));
}

namespace detail {
// Accepts fractions of a second, such as 1.5, and uses the steady clock so that changes to the
// system time do not move the deadline.
inline std::chrono::steady_clock::time_point deadlineAfter(dispatch::TimeInterval seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}
}  // namespace detail

// Blocks the calling thread, so a publisher that needs this same thread to deliver its value runs
// into the timeout.
template <class O, class F>
AwaitResult<O, F> AnyPublisher<O, F>::awaitValue(dispatch::TimeInterval timeoutSeconds) const {
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<AwaitResult<O, F>> result;
        void set(AwaitResult<O, F> r) {
            std::lock_guard lock(mutex);
            // The first result wins: first() sends a value and then finishes, and that finish must
            // not replace the value.
            if (!result) result.emplace(std::move(r));
            changed.notify_all();
        }
    };
    auto st = std::make_shared<State>();
    AnyCancellable c = first().sink(
        [st](Completion<F> done) {
            if (done.isFailure()) {
                st->set(AwaitResult<O, F>::ofFailure(done.error()));
            } else {
                st->set(AwaitResult<O, F>::finishedWithoutValue());
            }
        },
        [st](O v) { st->set(AwaitResult<O, F>::ofValue(std::move(v))); });
    std::unique_lock lock(st->mutex);
    if (!st->changed.wait_until(lock, detail::deadlineAfter(timeoutSeconds), [&] { return st->result.has_value(); })) {
        return AwaitResult<O, F>::timedOut();
    }
    return *st->result;
}

template <class O, class F>
std::optional<Recording<O, F>> AnyPublisher<O, F>::awaitCompletion(dispatch::TimeInterval timeoutSeconds) const {
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        Recording<O, F> recording;
        bool done = false;
    };
    auto st = std::make_shared<State>();
    AnyCancellable c = sink(
        [st](Completion<F> done) {
            std::lock_guard lock(st->mutex);
            st->recording.completion = std::move(done);
            st->done = true;
            st->changed.notify_all();
        },
        [st](O v) {
            std::lock_guard lock(st->mutex);
            st->recording.values.push_back(std::move(v));
        });
    std::unique_lock lock(st->mutex);
    if (!st->changed.wait_until(lock, detail::deadlineAfter(timeoutSeconds), [&] { return st->done; })) {
        // Values recorded before the timeout are not returned.
        return std::nullopt;
    }
    return st->recording;
}

template <class O, class F>
std::future<O> AnyPublisher<O, F>::async() const {
    struct State {
        std::mutex mutex;
        std::promise<O> promise;
        bool settled = false;
        AnyCancellable subscription;  // kept until the first event; released then
    };
    auto st = std::make_shared<State>();
    std::future<O> future = st->promise.get_future();
    auto settle = [st](auto&& fulfil) {
        // Declared outside the locked block, so the subscription is released after the mutex is
        // unlocked.
        AnyCancellable release;
        {
            std::lock_guard lock(st->mutex);
            // A promise accepts one result and throws on a second, so the finish that follows a
            // value is ignored here.
            if (st->settled) return;
            st->settled = true;
            fulfil(st->promise);
            release = std::move(st->subscription);
            st->subscription = AnyCancellable();
        }
    };
    AnyCancellable c = first().sink(
        [settle](Completion<F> done) {
            settle([&](std::promise<O>& p) {
                if (done.isFailure()) {
                    p.set_exception(std::make_exception_ptr(PublisherFailure<F>(done.error())));
                } else {
                    p.set_exception(std::make_exception_ptr(FinishedWithoutValue()));
                }
            });
        },
        [settle](O v) { settle([&](std::promise<O>& p) { p.set_value(std::move(v)); }); });
    std::lock_guard lock(st->mutex);
    // The event may already have arrived during sink. Storing the subscription then would leave it
    // in the state with no later event to release it.
    if (!st->settled) st->subscription = std::move(c);
    return future;
}

}  // namespace reactive
