/*
 * Builds publishers out of subscribe functions: no upstream is subscribed until a subscriber
 * arrives, and each subscription through an operator then gets its own node. Operators with one
 * upstream go through lift, which pairs a value handler with a completion handler; both act on the
 * node through emit and finish. Those that move from one upstream to the next (catchError, retry
 * and the concatenation behind prepend and append) drive a node directly and tag each upstream
 * with an id, so that the ended one is detached before its successor is attached.
 */
#pragma once
// Sources and the single-upstream operators of AnyPublisher.
#include <cstdlib>
#include <exception>
#include <optional>
#include <vector>

#include "platform/reactive/detail/Nodes.h"

namespace reactive {
namespace detail {

// Sends values, then (when `completes`) the completion, to each subscriber, stopping as soon
// as it is cancelled.
template <class O, class F>
AnyPublisher<O, F> sequencePublisher(std::vector<O> values, bool completes,
                                     Completion<F> completion = Completion<F>::finished()) {
    // The closure owns the values and only reads them, so every later subscriber gets the full
    // sequence again.
    return AnyPublisher<O, F>([values = std::move(values), completes, completion](SubscriberPtr<O, F> s) {
        auto subscription = std::make_shared<FlagSubscription>();
        s->receiveSubscription(subscription);
        for (const auto& v : values) {
            // Checked before each value because the subscriber may cancel from inside receive: if
            // it cancels on the second of three values, the third is not sent and neither is the
            // completion.
            if (subscription->isCancelled()) return;
            s->receive(v);
        }
        if (completes && !subscription->isCancelled()) s->receiveCompletion(completion);
    });
}

// Makes an operator from a handler factory. The factory runs once per subscription, so counters,
// accumulators and flags that it creates are not shared between two subscribers of the same
// publisher. State created outside the factory would be.
template <class Out, class FOut, class In, class FIn, class MakeHandler>
AnyPublisher<Out, FOut> lift(const AnyPublisher<In, FIn>& upstream, MakeHandler makeHandler) {
    return AnyPublisher<Out, FOut>([upstream, makeHandler](SubscriberPtr<Out, FOut> s) {
        using H = decltype(makeHandler());
        auto node = std::make_shared<LiftNode<In, FIn, Out, FOut, H>>(std::move(s), makeHandler());
        upstream.subscribe(node);
    });
}

// Type-erases any publisher (subjects, Just, ...) to its AnyPublisher base.
template <Publisher P>
Erased<P> erase(const P& p) {
    return static_cast<const Erased<P>&>(p);
}

// An inner publisher as a publisher of Failure: those that cannot fail are widened.
template <class F, Publisher P>
AnyPublisher<OutputOf<P>, F> withFailure(const P& p) {
    if constexpr (std::is_same_v<FailureOf<P>, F>) {
        return erase(p);
    } else {
        static_assert(std::is_same_v<FailureOf<P>, Never>, "inner publisher must fail with the same type, or never");
        return erase(p).template setFailureType<F>();
    }
}

}  // namespace detail

// A default-constructed publisher is the empty sequence: it hands over a subscription and finishes
// at once, so there is a function to call even without an argument.
template <class O, class F>
AnyPublisher<O, F>::AnyPublisher() : AnyPublisher(detail::sequencePublisher<O, F>({}, true)) {}

// Copies of a publisher share one immutable function, so capturing *this by value in an operator
// costs a pointer copy, whatever the length of the chain behind it.
template <class O, class F>
AnyPublisher<O, F>::AnyPublisher(SubscribeFunction subscribe)
    : subscribe_(std::make_shared<const SubscribeFunction>(std::move(subscribe))) {}

template <class O, class F>
void AnyPublisher<O, F>::subscribe(SubscriberPtr<O, F> subscriber) const {
    (*subscribe_)(std::move(subscriber));
}

template <class O, class F>
template <class Fn>
auto AnyPublisher<O, F>::map(Fn transform) const -> AnyPublisher<detail::ResultOf<Fn, O>, F> {
    using T = detail::ResultOf<Fn, O>;
    // The handler is mutable and holds its own copy of the transform, so a function object with
    // state starts afresh for each subscription.
    return detail::lift<T, F>(*this, [transform] {
        return detail::handler([transform](O&& v, auto& n) mutable { n.emit(transform(std::move(v))); },
                               detail::passCompletion);
    });
}

template <class O, class F>
template <class Fn>
    requires detail::IsResult<detail::ResultOf<Fn, O>>::value
auto AnyPublisher<O, F>::tryMap(Fn transform) const
    -> AnyPublisher<typename detail::ResultOf<Fn, O>::SuccessType, F> {
    using R = detail::ResultOf<Fn, O>;
    using T = typename R::SuccessType;
    // The failure goes downstream unconverted, hence the exact match with this publisher's failure
    // type.
    static_assert(std::is_same_v<typename R::FailureType, F>, "tryMap must return Result<T, Failure>");
    return detail::lift<T, F>(*this, [transform] {
        return detail::handler(
            [transform](O&& v, auto& n) mutable {
                R r = transform(std::move(v));
                if (r.isSuccess()) {
                    n.emit(std::move(r).value());
                } else {
                    // The first failed result ends the stream: no value is emitted for it, and the
                    // error becomes the completion.
                    n.finish(Completion<F>::failure(std::move(r).error()));
                }
            },
            detail::passCompletion);
    });
}

template <class O, class F>
template <class Fn, class MapException>
auto AnyPublisher<O, F>::tryMap(Fn transform, MapException mapException) const
    -> AnyPublisher<detail::ResultOf<Fn, O>, F> {
    using T = detail::ResultOf<Fn, O>;
    return detail::lift<T, F>(*this, [transform, mapException] {
        return detail::handler(
            [transform, mapException](O&& v, auto& n) mutable {
                // Holds the result so that emit can run outside the try block. Otherwise an
                // exception thrown further downstream would be passed to mapException as if the
                // transform had thrown it. The optional also spares T a default constructor.
                std::optional<T> out;
                try {
                    out.emplace(transform(std::move(v)));
                } catch (...) {
                    n.finish(Completion<F>::failure(mapException(std::current_exception())));
                    return;
                }
                n.emit(std::move(*out));
            },
            detail::passCompletion);
    });
}

template <class O, class F>
template <class Fn>
auto AnyPublisher<O, F>::mapError(Fn transform) const -> AnyPublisher<O, detail::ResultOf<Fn, F>> {
    using E = detail::ResultOf<Fn, F>;
    return detail::lift<O, E>(*this, [transform] {
        return detail::handler([](O&& v, auto& n) { n.emit(std::move(v)); },
                               [transform](Completion<F>&& c, auto& n) mutable {
                                   // Decided at compile time because an upstream that cannot fail
                                   // has no error to give the transform.
                                   if constexpr (std::is_same_v<F, Never>) {
                                       n.finish(Completion<E>::finished());
                                   } else if (c.isFinished()) {
                                       n.finish(Completion<E>::finished());
                                   } else {
                                       n.finish(Completion<E>::failure(transform(c.error())));
                                   }
                               });
    });
}

template <class O, class F>
template <class Fn>
AnyPublisher<O, F> AnyPublisher<O, F>::filter(Fn isIncluded) const {
    return detail::lift<O, F>(*this, [isIncluded] {
        return detail::handler(
            [isIncluded](O&& v, auto& n) mutable {
                // The predicate sees a const reference, since the same value is moved downstream
                // right afterwards.
                if (isIncluded(static_cast<const O&>(v))) n.emit(std::move(v));
            },
            detail::passCompletion);
    });
}

template <class O, class F>
template <class Fn>
auto AnyPublisher<O, F>::compactMap(Fn transform) const
    -> AnyPublisher<typename detail::ResultOf<Fn, O>::value_type, F> {
    using T = typename detail::ResultOf<Fn, O>::value_type;
    return detail::lift<T, F>(*this, [transform] {
        return detail::handler(
            [transform](O&& v, auto& n) mutable {
                auto r = transform(std::move(v));
                // The test is on the optional, not on what it holds: with std::optional<int>, a
                // result of 0 is emitted and only nullopt is dropped.
                if (r) n.emit(std::move(*r));
            },
            detail::passCompletion);
    });
}

// Emits every intermediate result but not the initial one: adding up 1, 2, 3 from 0 gives 1, 3, 6.
// An upstream without values therefore gives no values either.
template <class O, class F>
template <class Fn, class Acc>
AnyPublisher<Acc, F> AnyPublisher<O, F>::scan(Acc initial, Fn nextPartialResult) const {
    return detail::lift<Acc, F>(*this, [initial, nextPartialResult] {
        return detail::handler(
            [acc = initial, nextPartialResult](O&& v, auto& n) mutable {
                acc = nextPartialResult(acc, std::move(v));
                // Emits a copy, because the accumulator is needed again for the next value.
                n.emit(acc);
            },
            detail::passCompletion);
    });
}

template <class O, class F>
AnyPublisher<std::vector<O>, F> AnyPublisher<O, F>::collect() const {
    return detail::lift<std::vector<O>, F>(*this, [] {
        // Shared because the value handler fills the vector and the completion handler empties it;
        // creating it here gives each subscription its own.
        auto all = std::make_shared<std::vector<O>>();
        return detail::handler([all](O&& v, auto&) { all->push_back(std::move(v)); },
                               [all](Completion<F>&& c, auto& n) {
                                   // A successful upstream without values still yields one empty
                                   // vector. On failure the gathered values are dropped and only
                                   // the error is passed on. The vector can be moved out because
                                   // the completion is the last event.
                                   if (c.isFinished()) n.emit(std::move(*all));
                                   n.finish(std::move(c));
                               });
    });
}

// Compares each value with the last one emitted, not with all earlier ones: 1, 1, 2, 1 becomes 1,
// 2, 1. With a predicate such as "differs by less than 2", the values 1, 2, 3 become 1, 3, since
// the dropped 2 does not replace 1 as the reference.
template <class O, class F>
template <class Pred>
AnyPublisher<O, F> AnyPublisher<O, F>::removeDuplicates(Pred isDuplicate) const {
    return detail::lift<O, F>(*this, [isDuplicate] {
        return detail::handler(
            [previous = std::optional<O>(), isDuplicate](O&& v, auto& n) mutable {
                if (previous && isDuplicate(static_cast<const O&>(*previous), static_cast<const O&>(v))) return;
                // Must be a copy taken before the emit, which moves the value away.
                previous = v;
                n.emit(std::move(v));
            },
            detail::passCompletion);
    });
}

template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::removeDuplicates() const {
    return removeDuplicates([](const O& a, const O& b) { return a == b; });
}

template <class O, class F>
template <class T>
auto AnyPublisher<O, F>::replaceNil(T value) const
    -> AnyPublisher<typename detail::OptionalValue<O>::type, F>
    requires detail::IsOptional<O>::value
{
    using V = typename detail::OptionalValue<O>::type;
    // Converted to the target type once, when the operator is built; each nil then gets a copy.
    V replacement(std::move(value));
    return map([replacement](O v) -> V { return v ? std::move(*v) : replacement; });
}

template <class O, class F>
AnyPublisher<Unit, F> AnyPublisher<O, F>::mapToUnit() const {
    return map([](const O&) { return Unit{}; });
}

template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::ignoreOutput() const {
    // Rejects each value, so that only the completion or failure gets through.
    return filter([](const O&) { return false; });
}

template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::replaceEmpty(O value) const {
    return detail::lift<O, F>(*this, [value] {
        // Shared by both handlers: the first records that a value passed, the second reads it at
        // the end.
        auto sent = std::make_shared<bool>(false);
        return detail::handler(
            [sent](O&& v, auto& n) {
                *sent = true;
                n.emit(std::move(v));
            },
            [sent, value](Completion<F>&& c, auto& n) {
                // Only a successful end counts as empty. A failure before the first value is
                // passed on without the replacement.
                if (c.isFinished() && !*sent) n.emit(value);
                n.finish(std::move(c));
            });
    });
}

// Passes values through until the upstream fails, then continues with the publisher that the
// handler returns for the error. The result takes that publisher's failure type, so a handler
// returning one that cannot fail makes the whole chain unable to fail. The handler runs at most
// once per subscription: an error from its own publisher goes straight downstream.
template <class O, class F>
template <class Fn>
auto AnyPublisher<O, F>::catchError(Fn handler) const -> AnyPublisher<O, FailureOf<detail::ResultOf<Fn, F>>> {
    using F2 = FailureOf<detail::ResultOf<Fn, F>>;
    AnyPublisher upstream = *this;
    return AnyPublisher<O, F2>([upstream, handler](SubscriberPtr<O, F2> s) {
        auto node = std::make_shared<detail::Node<O, F2>>(std::move(s));
        node->start();
        upstream.subscribe(detail::forwarder<O, F>(
            [node](SubscriptionPtr sub) { node->attachUpstream(std::move(sub), 0); },
            [node](O v) { node->emit(std::move(v)); },
            [node, handler](Completion<F> c) mutable {
                if constexpr (std::is_same_v<F, Never>) {
                    node->finish(Completion<F2>::finished());
                } else if (c.isFinished()) {
                    node->finish(Completion<F2>::finished());
                } else {
                    // The failed upstream, attached as 0, is let go before the replacement is
                    // attached as 1. A node that is already done gets no replacement, and the
                    // handler is not called.
                    node->detachUpstream(0, false);
                    if (node->isDone()) return;
                    auto next = detail::erase(handler(c.error()));
                    next.subscribe(detail::forwarder<O, F2>(
                        [node](SubscriptionPtr sub) { node->attachUpstream(std::move(sub), 1); },
                        [node](O v) { node->emit(std::move(v)); },
                        [node](Completion<F2> c2) { node->finish(std::move(c2)); }));
                }
            }));
    });
}

template <class O, class F>
AnyPublisher<O, Never> AnyPublisher<O, F>::replaceError(O value) const {
    return detail::lift<O, Never>(*this, [value] {
        return detail::handler([](O&& v, auto& n) { n.emit(std::move(v)); },
                               [value](Completion<F>&& c, auto& n) {
                                   // The replacement is the last value, and the stream then
                                   // finishes normally; values sent before the failure stand.
                                   if (c.isFailure()) n.emit(value);
                                   n.finish(Completion<Never>::finished());
                               });
    });
}

namespace detail {
// Subscribes to the upstream again after each failure while attempts remain. A source that
// fails synchronously is re-subscribed from a loop, not by recursion.
template <class O, class F>
struct RetryState : std::enable_shared_from_this<RetryState<O, F>> {
    AnyPublisher<O, F> upstream;
    std::shared_ptr<Node<O, F>> node;
    // Resubscriptions still allowed; the first subscription is not counted.
    int remaining = 0;
    // Numbers the subscriptions from 1, so that a failure detaches the upstream it came from.
    int attempt = 0;
    std::mutex mutex;
    // True while run is inside upstream.subscribe. A failure arriving then sets `again` instead of
    // calling run, which keeps the stack flat however many attempts fail at once.
    bool subscribing = false;
    bool again = false;

    // Subscribes once per pass and loops only if that attempt failed before subscribe returned. A
    // failure that comes later finds `subscribing` false and calls run itself, so one of the two
    // starts the next attempt, not both.
    void run() {
        for (;;) {
            {
                std::lock_guard lock(mutex);
                subscribing = true;
                again = false;
            }
            int id = ++attempt;
            // The forwarder's callbacks hold the state, which keeps it alive for failures that
            // arrive after run has returned.
            auto self = this->shared_from_this();
            upstream.subscribe(forwarder<O, F>(
                [self, id](SubscriptionPtr sub) { self->node->attachUpstream(std::move(sub), id); },
                [self](O v) { self->node->emit(std::move(v)); },
                [self, id](Completion<F> c) { self->failed(std::move(c), id); }));
            // Clearing `subscribing` and reading `again` under one lock leaves no gap in which a
            // failure from another thread could go unnoticed.
            std::lock_guard lock(mutex);
            subscribing = false;
            if (!again) return;
        }
    }

    void failed(Completion<F> c, int id) {
        // With no attempts left the last failure is passed on unchanged; a zero or negative count
        // means no retry at all.
        if (c.isFinished() || remaining <= 0) {
            node->finish(std::move(c));
            return;
        }
        --remaining;
        node->detachUpstream(id, false);
        if (node->isDone()) return;
        {
            // Released before run is called below, because run takes the same mutex.
            std::lock_guard lock(mutex);
            if (subscribing) {
                again = true;
                return;
            }
        }
        run();
    }
};
}  // namespace detail

// A count of 2 allows up to three subscriptions in all. Values go downstream as they arrive and
// are not taken back, so an upstream that sends 1 and then fails makes the subscriber see 1 again
// on each attempt.
template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::retry(int times) const {
    AnyPublisher upstream = *this;
    return AnyPublisher([upstream, times](SubscriberPtr<O, F> s) {
        auto state = std::make_shared<detail::RetryState<O, F>>();
        state->upstream = upstream;
        state->remaining = times;
        state->node = std::make_shared<detail::Node<O, F>>(std::move(s));
        state->node->start();
        state->run();
    });
}

template <class O, class F>
template <class NewFailure>
AnyPublisher<O, NewFailure> AnyPublisher<O, F>::setFailureType() const
    requires std::is_same_v<F, Never>
{
    // An upstream that cannot fail can only finish, so the completion is replaced without being
    // looked at.
    return detail::lift<O, NewFailure>(*this, [] {
        return detail::handler([](O&& v, auto& n) { n.emit(std::move(v)); },
                               [](Completion<F>&&, auto& n) { n.finish(Completion<NewFailure>::finished()); });
    });
}

template <class O, class F>
AnyPublisher<O, Never> AnyPublisher<O, F>::assertNoFailure() const {
    return detail::lift<O, Never>(*this, [] {
        return detail::handler([](O&& v, auto& n) { n.emit(std::move(v)); },
                               [](Completion<F>&& c, auto& n) {
                                   // Ends the process in every build, unlike the assert macro,
                                   // which NDEBUG removes.
                                   if (c.isFailure()) std::abort();
                                   n.finish(Completion<Never>::finished());
                               });
    });
}

// Turns the ending into an ordinary value: an upstream that sends 1 and then fails gives a value
// event for 1, a completion event with the failure, and then finishes normally. The result itself
// therefore cannot fail.
template <class O, class F>
AnyPublisher<Event<O, F>, Never> AnyPublisher<O, F>::materialize() const {
    using E = Event<O, F>;
    return detail::lift<E, Never>(*this, [] {
        return detail::handler([](O&& v, auto& n) { n.emit(E::value(std::move(v))); },
                               [](Completion<F>&& c, auto& n) {
                                   n.emit(E::completion(c));
                                   n.finish(Completion<Never>::finished());
                               });
    });
}

namespace detail {
// Observes the stream without changing it. Each callback is optional and is tested before use, and
// those for values and completions run before the event is forwarded.
template <class O, class F>
struct EventHandlersHandler {
    EventHandlers<O, F> h;
    void subscribed() {
        if (h.receiveSubscription) h.receiveSubscription();
    }
    void cancelled() {
        if (h.receiveCancel) h.receiveCancel();
    }
    template <class N>
    void value(O&& v, N& n) {
        // Must come before the emit, which moves the value away.
        if (h.receiveOutput) h.receiveOutput(v);
        n.emit(std::move(v));
    }
    template <class N>
    void completion(Completion<F>&& c, N& n) {
        if (h.receiveCompletion) h.receiveCompletion(c);
        n.finish(std::move(c));
    }
};
}  // namespace detail

template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::handleEvents(EventHandlers<O, F> handlers) const {
    return detail::lift<O, F>(*this, [handlers] { return detail::EventHandlersHandler<O, F>{handlers}; });
}

// Finishes right after the first match, without waiting for the upstream to end. If nothing
// matches, the upstream's own completion arrives with no value before it.
template <class O, class F>
template <class Pred>
AnyPublisher<O, F> AnyPublisher<O, F>::first(Pred predicate) const {
    return detail::lift<O, F>(*this, [predicate] {
        return detail::handler(
            [predicate](O&& v, auto& n) mutable {
                if (!predicate(static_cast<const O&>(v))) return;
                n.emit(std::move(v));
                n.finish(Completion<F>::finished());
            },
            detail::passCompletion);
    });
}

template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::first() const {
    return prefix(1);
}

template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::prefix(std::size_t maxLength) const {
    // Zero needs its own branch: in the general one the first value would be emitted and the
    // unsigned counter would wrap around instead of reaching 0. This stream finishes on the
    // upstream's first value or completion, not at the moment of subscribing.
    if (maxLength == 0) {
        return detail::lift<O, F>(*this, [] {
            return detail::handler([](O&&, auto& n) { n.finish(Completion<F>::finished()); }, detail::passCompletion);
        });
    }
    return detail::lift<O, F>(*this, [maxLength] {
        return detail::handler(
            [left = maxLength](O&& v, auto& n) mutable {
                n.emit(std::move(v));
                // Finishes together with the last permitted value: for a length of 2 the counter
                // goes 2, 1, 0, and no third value is awaited.
                if (--left == 0) n.finish(Completion<F>::finished());
            },
            detail::passCompletion);
    });
}

template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::dropFirst(std::size_t count) const {
    return detail::lift<O, F>(*this, [count] {
        return detail::handler(
            [left = count](O&& v, auto& n) mutable {
                // With a count of 2, the values 1, 2, 3 become 3. An upstream shorter than the
                // count gives no values, only its completion.
                if (left > 0) {
                    --left;
                    return;
                }
                n.emit(std::move(v));
            },
            detail::passCompletion);
    });
}

namespace detail {
// `first` then `second`: the second starts when the first finished; a failure ends both.
template <class O, class F>
AnyPublisher<O, F> concatenate(AnyPublisher<O, F> first, AnyPublisher<O, F> second) {
    return AnyPublisher<O, F>([first, second](SubscriberPtr<O, F> s) {
        auto node = std::make_shared<Node<O, F>>(std::move(s));
        node->start();
        first.subscribe(forwarder<O, F>(
            [node](SubscriptionPtr sub) { node->attachUpstream(std::move(sub), 0); },
            [node](O v) { node->emit(std::move(v)); },
            [node, second](Completion<F> c) {
                if (c.isFailure()) {
                    node->finish(std::move(c));
                    return;
                }
                // The first publisher's success is not reported downstream; it only triggers the
                // switch from upstream 0 to upstream 1. If the node is already done, the second
                // publisher is never subscribed.
                node->detachUpstream(0, false);
                if (node->isDone()) return;
                second.subscribe(forwarder<O, F>(
                    [node](SubscriptionPtr sub) { node->attachUpstream(std::move(sub), 1); },
                    [node](O v) { node->emit(std::move(v)); },
                    [node](Completion<F> c2) { node->finish(std::move(c2)); }));
            }));
    });
}
}  // namespace detail

template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::prepend(O value) const {
    return prepend(std::vector<O>{std::move(value)});
}
// The values go out in full before this publisher is subscribed. In a chain the last call comes
// first: p.prepend(1).prepend(2) sends 2, 1 and then the values of p.
template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::prepend(std::vector<O> values) const {
    return detail::concatenate(detail::sequencePublisher<O, F>(std::move(values), true), *this);
}
template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::prepend(const AnyPublisher& publisher) const {
    return detail::concatenate(publisher, *this);
}
template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::append(O value) const {
    return append(std::vector<O>{std::move(value)});
}
// The values are sent only once this publisher has finished successfully; if it fails or never
// ends, they are not sent. Chained calls keep their order: p.append(1).append(2) ends with 1, 2.
template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::append(std::vector<O> values) const {
    return detail::concatenate(*this, detail::sequencePublisher<O, F>(std::move(values), true));
}
template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::append(const AnyPublisher& publisher) const {
    return detail::concatenate(*this, publisher);
}

}  // namespace reactive
