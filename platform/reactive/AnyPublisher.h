#pragma once
// The type-erased publisher every asynchronous API of the system returns. Each operator is a
// member that returns another AnyPublisher, so chains read like the platform's:
//
//     service.getFeed(token)
//         .map([](const Feed& f) { return HomeFeed(f); })
//         .receiveOn(environment.scheduler)
//         .sink([](Completion<JobServiceError> c) { ... }, [](HomeFeed feed) { ... })
//         .store(cancellables);
//
// Publishers are cold: the work behind one runs once per subscription (Future, share() and
// the subjects are the hot exceptions). Values must be copyable.
//
// Threads: events reach a subscriber on the thread that produced them (a subject's sender, a
// scheduler's thread after receiveOn). Calls to one subscriber never overlap: where several
// threads meet (subjects, merge, combineLatest, timers) events take turns, and a thread that
// finds the turn taken leaves its event to the thread holding it and returns at once, so no
// lock is held while calling downstream and a callback may send again or cancel without
// deadlock. Cancellation is thread-safe: once cancel() returns no further value is delivered,
// except by a callback that another thread had already entered.
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/dispatch/Scheduler.h"
#include "platform/reactive/AwaitResult.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Completion.h"
#include "platform/reactive/Event.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/Result.h"
#include "platform/reactive/Subscriber.h"
#include "platform/reactive/Unit.h"

namespace reactive {

template <class Output, class Failure>
class AnyPublisher;
template <class T>
class Published;

namespace detail {
template <class O, class F>
AnyPublisher<O, F> erasedType(const AnyPublisher<O, F>&);  // only for type computations
template <class P>
using Erased = decltype(detail::erasedType(std::declval<const P&>()));
template <class Fn, class... Args>
using ResultOf = std::decay_t<std::invoke_result_t<Fn&, Args...>>;
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct OptionalValue {
    using type = T;
};
template <class T>
struct OptionalValue<std::optional<T>> {
    using type = T;
};
template <class T>
struct IsResult : std::false_type {};
template <class S, class E>
struct IsResult<Result<S, E>> : std::true_type {};
}  // namespace detail

// Any AnyPublisher, or a type derived from one (subjects, Just, Future, ...).
template <class P>
concept Publisher = requires(const P& p) { detail::erasedType(p); };
template <Publisher P>
using OutputOf = typename detail::Erased<P>::OutputType;
template <Publisher P>
using FailureOf = typename detail::Erased<P>::FailureType;

namespace detail {
// The output of P when P is a publisher (switchToLatest), else a placeholder.
template <class P>
struct InnerOutput {
    using type = Unit;
};
template <Publisher P>
struct InnerOutput<P> {
    using type = OutputOf<P>;
};
}  // namespace detail

// Side effects for handleEvents; any of them may be left out (designated fields keep this order):
//     publisher.handleEvents({.receiveOutput = [](const int& v) { ... }})
// receiveCancel runs when the downstream cancels, not when the stream completes.
template <class Output, class Failure>
struct EventHandlers {
    std::function<void()> receiveSubscription = nullptr;
    std::function<void(const Output&)> receiveOutput = nullptr;
    std::function<void(const Completion<Failure>&)> receiveCompletion = nullptr;
    std::function<void()> receiveCancel = nullptr;
};

template <class Output, class Failure>
class AnyPublisher {
public:
    using OutputType = Output;
    using FailureType = Failure;
    using SubscribeFunction = std::function<void(SubscriberPtr<Output, Failure>)>;

    // An empty publisher that finishes at once.
    AnyPublisher();
    // The subscribe function must call receiveSubscription on the subscriber first.
    explicit AnyPublisher(SubscribeFunction subscribe);

    void subscribe(SubscriberPtr<Output, Failure> subscriber) const;

    // ---- Subscribing
    [[nodiscard]] AnyCancellable sink(std::function<void(Completion<Failure>)> receiveCompletion,
                                      std::function<void(Output)> receiveValue) const;
    [[nodiscard]] AnyCancellable sink(std::function<void(Output)> receiveValue) const
        requires std::is_same_v<Failure, Never>;
    // Sets the published property for each value; the subscription lives as long as the property.
    void assign(Published<Output>& property) const
        requires std::is_same_v<Failure, Never>;

    // Blocking bridges for code outside the reactive world and for tests. Never call them on
    // the thread that has to deliver the value (for example the main thread for a publisher
    // received on the main queue).
    AwaitResult<Output, Failure> awaitValue(dispatch::TimeInterval timeoutSeconds) const;
    std::optional<Recording<Output, Failure>> awaitCompletion(dispatch::TimeInterval timeoutSeconds) const;
    // The first value; a failure is thrown as PublisherFailure<Failure>, an empty finish as
    // FinishedWithoutValue. The subscription lives until the first event and ends with it (so
    // a publisher that never sends nor ends keeps it, like a request never answered).
    std::future<Output> async() const;

    // ---- Transforming
    AnyPublisher eraseToAnyPublisher() const { return *this; }

    template <class Fn>
    auto map(Fn transform) const -> AnyPublisher<detail::ResultOf<Fn, Output>, Failure>;

    // transform returns Result<T, Failure>: a failure ends the stream with that failure.
    template <class Fn>
        requires detail::IsResult<detail::ResultOf<Fn, Output>>::value
    auto tryMap(Fn transform) const -> AnyPublisher<typename detail::ResultOf<Fn, Output>::SuccessType, Failure>;
    // transform may throw; the exception is turned into a Failure by mapException, and the
    // stream ends with it.
    template <class Fn, class MapException>
    auto tryMap(Fn transform, MapException mapException) const
        -> AnyPublisher<detail::ResultOf<Fn, Output>, Failure>;

    template <class Fn>
    auto mapError(Fn transform) const -> AnyPublisher<Output, detail::ResultOf<Fn, Failure>>;

    // transform returns a publisher with the same Failure (or Never); all inner publishers run
    // at once. Finishes when this and every inner publisher finished; the first failure ends all.
    template <class Fn>
    auto flatMap(Fn transform) const -> AnyPublisher<OutputOf<detail::ResultOf<Fn, Output>>, Failure>;

    template <class Fn>
    AnyPublisher filter(Fn isIncluded) const;

    // transform returns std::optional<T>; empty results are dropped.
    template <class Fn>
    auto compactMap(Fn transform) const
        -> AnyPublisher<typename detail::ResultOf<Fn, Output>::value_type, Failure>;

    template <class Fn, class Acc>
    AnyPublisher<Acc, Failure> scan(Acc initial, Fn nextPartialResult) const;

    // All values as one vector, sent when this finishes.
    AnyPublisher<std::vector<Output>, Failure> collect() const;

    template <class Pred>
    AnyPublisher removeDuplicates(Pred isDuplicate) const;
    AnyPublisher removeDuplicates() const;

    // For publishers of std::optional<T>.
    template <class T>
    auto replaceNil(T value) const -> AnyPublisher<typename detail::OptionalValue<Output>::type, Failure>
        requires detail::IsOptional<Output>::value;

    AnyPublisher<Unit, Failure> mapToUnit() const;
    AnyPublisher ignoreOutput() const;
    AnyPublisher replaceEmpty(Output value) const;

    // ---- Errors
    // `catch`: on failure, continue with the publisher handler returns for it.
    template <class Fn>
    auto catchError(Fn handler) const -> AnyPublisher<Output, FailureOf<detail::ResultOf<Fn, Failure>>>;
    AnyPublisher<Output, Never> replaceError(Output value) const;
    // Subscribes again after a failure, at most `times` more times.
    AnyPublisher retry(int times) const;
    template <class NewFailure>
    AnyPublisher<Output, NewFailure> setFailureType() const
        requires std::is_same_v<Failure, Never>;
    // Aborts the program on a failure.
    AnyPublisher<Output, Never> assertNoFailure() const;
    // Values, failure and finish as plain Event values; never fails itself.
    AnyPublisher<Event<Output, Failure>, Never> materialize() const;

    // ---- Lifecycle and selection
    AnyPublisher handleEvents(EventHandlers<Output, Failure> handlers) const;
    AnyPublisher first() const;
    template <class Pred>
    AnyPublisher first(Pred predicate) const;
    AnyPublisher prefix(std::size_t maxLength) const;
    AnyPublisher dropFirst(std::size_t count = 1) const;
    AnyPublisher prepend(Output value) const;
    AnyPublisher prepend(std::vector<Output> values) const;
    AnyPublisher prepend(const AnyPublisher& publisher) const;
    AnyPublisher append(Output value) const;
    AnyPublisher append(std::vector<Output> values) const;
    AnyPublisher append(const AnyPublisher& publisher) const;
    // Values until `other` sends its first value (the failure of `other` is ignored).
    template <Publisher P>
    AnyPublisher prefixUntilOutputFrom(const P& other) const;

    // ---- Sharing
    // One upstream subscription for all current subscribers; it is cancelled when the last
    // one leaves and made again for the next. After the upstream completed, later subscribers
    // get that completion at once (nothing is re-run).
    AnyPublisher share() const;
    // share() that also hands the latest value (and a completion) to every new subscriber.
    AnyPublisher shareReplay() const;

    // ---- Threads and time
    AnyPublisher receiveOn(dispatch::AnyScheduler scheduler) const;
    AnyPublisher subscribeOn(dispatch::AnyScheduler scheduler) const;
    // A value passes once `dueTime` went by without a newer one. A value still pending when
    // this finishes is sent before the finish.
    AnyPublisher debounce(dispatch::TimeInterval dueTime, dispatch::AnyScheduler scheduler) const;
    // At most one value per interval: the first at once, then the first (latest == false) or
    // the latest value of each interval at its end.
    AnyPublisher throttle(dispatch::TimeInterval interval, dispatch::AnyScheduler scheduler, bool latest) const;
    AnyPublisher delay(dispatch::TimeInterval interval, dispatch::AnyScheduler scheduler) const;
    // Ends the stream when no event came for `interval`: with customError() when given, else
    // by finishing.
    AnyPublisher timeout(dispatch::TimeInterval interval, dispatch::AnyScheduler scheduler,
                         std::function<Failure()> customError = nullptr) const;

    // ---- Combining (failure types must match; use mapError/setFailureType first)
    AnyPublisher merge(const AnyPublisher& other) const;
    AnyPublisher merge(const AnyPublisher& second, const AnyPublisher& third) const;
    static AnyPublisher mergeMany(std::vector<AnyPublisher> publishers);

    // Tuples of the latest values once each has sent one; finishes when all finished.
    template <Publisher P>
    auto combineLatest(const P& other) const -> AnyPublisher<std::tuple<Output, OutputOf<P>>, Failure>;
    template <Publisher P, Publisher Q>
    auto combineLatest(const P& second, const Q& third) const
        -> AnyPublisher<std::tuple<Output, OutputOf<P>, OutputOf<Q>>, Failure>;

    // Tuples of the n-th values; finishes when a finished side has no value left to pair.
    template <Publisher P>
    auto zip(const P& other) const -> AnyPublisher<std::tuple<Output, OutputOf<P>>, Failure>;
    template <Publisher P, Publisher Q>
    auto zip(const P& second, const Q& third) const
        -> AnyPublisher<std::tuple<Output, OutputOf<P>, OutputOf<Q>>, Failure>;

    // For each value of this, the latest value of `other` (nothing before `other` sent one).
    // Finishes with this; fails when either fails.
    template <Publisher P>
    auto withLatestFrom(const P& other) const -> AnyPublisher<OutputOf<P>, Failure>;
    template <Publisher P, class Fn>
    auto withLatestFrom(const P& other, Fn combine) const
        -> AnyPublisher<detail::ResultOf<Fn, Output, OutputOf<P>>, Failure>;

    // For a publisher of publishers: follows only the newest inner publisher, cancelling the
    // previous one. Finishes when this and the current inner publisher finished.
    auto switchToLatest() const -> AnyPublisher<typename detail::InnerOutput<Output>::type, Failure>
        requires Publisher<Output>;

private:
    std::shared_ptr<const SubscribeFunction> subscribe_;
};

}  // namespace reactive

#include "platform/reactive/detail/Operators.h"
