/*
 * Turns several publishers into one by giving each downstream subscription its own Node and a
 * small shared state object. The subscribe closure hands the node downstream first, then
 * subscribes a forwarder to each source, checking between sources whether the node has ended.
 * Values from the sources run through node->serially, and the state objects are changed there too,
 * which is why they carry no lock. Each source's subscription is kept under an integer id, so a
 * source that ends normally can be detached while the others go on. The operators differ mainly in
 * what they remember between values and in which completion ends the result.
 */
#pragma once
// Operators over several publishers. Their sources may deliver on different threads, so every
// event passes the node's gate and reaches the downstream one at a time.
#include <deque>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/reactive/detail/Nodes.h"

namespace reactive {

namespace detail {

template <class O, class F>
struct MergeState {
    // Sources that have not finished normally yet; the merge completes when this reaches 0.
    std::size_t remaining = 0;
};

// Passes values on as they arrive, with no buffering or pairing. The first failure ends the merge
// and stops the other sources, while normal completions are counted down until none is left.
template <class O, class F>
AnyPublisher<O, F> mergeAll(std::vector<AnyPublisher<O, F>> publishers) {
    return AnyPublisher<O, F>([publishers](SubscriberPtr<O, F> s) {
        auto node = std::make_shared<Node<O, F>>(std::move(s));
        auto st = std::make_shared<MergeState<O, F>>();
        // Set to the full count before the first subscribe, because a source may complete inside
        // its subscribe call. Counting up per source instead would let such a source end the merge
        // before the next one was subscribed.
        st->remaining = publishers.size();
        node->start();
        // With no sources there is no completion to wait for, so the node has to be finished here.
        if (publishers.empty()) {
            node->finish(Completion<F>::finished());
            return;
        }
        int id = 0;
        for (const auto& p : publishers) {
            // The downstream may cancel from start(), and an earlier source may have failed
            // synchronously; either way the rest must not be subscribed.
            if (node->isDone()) return;
            p.subscribe(forwarder<O, F>(
                [node, id](SubscriptionPtr sub) { node->attachUpstream(std::move(sub), id); },
                [node](O v) { node->serially([node, v = std::move(v)]() mutable { node->emit(std::move(v)); }); },
                [node, st, id](Completion<F> c) {
                    node->serially([node, st, id, c] {
                        // With three sources, the first two normal completions bring remaining to
                        // 2 and 1 and only detach their source; the third brings it to 0 and
                        // finishes. A failure finishes at once without touching the count.
                        if (c.isFailure() || --st->remaining == 0) {
                            node->finish(c);
                        } else {
                            node->detachUpstream(id, false);
                        }
                    });
                }));
            ++id;
        }
    });
}

// combineLatest over a tuple of publishers with one failure type.
template <class F, class... Ts>
AnyPublisher<std::tuple<Ts...>, F> combineLatestAll(std::tuple<AnyPublisher<Ts, F>...> publishers) {
    using Out = std::tuple<Ts...>;
    struct State {
        std::tuple<std::optional<Ts>...> latest;
        std::size_t finished = 0;
    };
    return AnyPublisher<Out, F>([publishers](SubscriberPtr<Out, F> s) {
        auto node = std::make_shared<Node<Out, F>>(std::move(s));
        auto st = std::make_shared<State>();
        node->start();
        auto subscribeOne = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
            using T = std::tuple_element_t<I, Out>;
            if (node->isDone()) return;
            std::get<I>(publishers).subscribe(forwarder<T, F>(
                [node](SubscriptionPtr sub) { node->attachUpstream(std::move(sub), static_cast<int>(I)); },
                [node, st](T v) {
                    node->serially([node, st, v = std::move(v)]() mutable {
                        std::get<I>(st->latest) = std::move(v);
                        // Nothing is emitted until each slot is filled. If the first source sends
                        // 1 and 2 and then the second sends x, the only output is (2, x); a later
                        // 3 gives (3, x).
                        bool ready = std::apply([](const auto&... o) { return (o.has_value() && ...); }, st->latest);
                        // The slots are copied, not moved from, since the next tuple needs the
                        // unchanged ones again.
                        if (ready) node->emit(std::apply([](const auto&... o) { return Out(*o...); }, st->latest));
                    });
                },
                [node, st](Completion<F> c) {
                    node->serially([node, st, c] {
                        // One source ending does not end the result, because the others can still
                        // produce new tuples with its last value. Only a failure or the last
                        // normal completion finishes.
                        if (c.isFailure() || ++st->finished == sizeof...(Ts)) {
                            node->finish(c);
                        } else {
                            node->detachUpstream(static_cast<int>(I), false);
                        }
                    });
                }));
        };
        // The comma fold subscribes the sources from left to right, in argument order.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (subscribeOne(std::integral_constant<std::size_t, I>{}), ...);
        }(std::index_sequence_for<Ts...>{});
    });
}

// Pairs the n-th value of each source, buffering whichever source runs ahead. The result ends as
// soon as no further tuple can be formed, which may be before the other sources complete.
template <class F, class... Ts>
AnyPublisher<std::tuple<Ts...>, F> zipAll(std::tuple<AnyPublisher<Ts, F>...> publishers) {
    using Out = std::tuple<Ts...>;
    struct State {
        // Values waiting for partners, oldest first. Between events at least one queue is empty,
        // since a tuple is taken out as soon as all of them have a head.
        std::tuple<std::deque<Ts>...> queues;
        std::array<bool, sizeof...(Ts)> finished{};
        // A side that finished with nothing buffered can pair no further value.
        bool exhausted() const {
            return [&]<std::size_t... I>(std::index_sequence<I...>) {
                return ((finished[I] && std::get<I>(queues).empty()) || ...);
            }(std::index_sequence_for<Ts...>{});
        }
    };
    return AnyPublisher<Out, F>([publishers](SubscriberPtr<Out, F> s) {
        auto node = std::make_shared<Node<Out, F>>(std::move(s));
        auto st = std::make_shared<State>();
        node->start();
        auto subscribeOne = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
            using T = std::tuple_element_t<I, Out>;
            if (node->isDone()) return;
            std::get<I>(publishers).subscribe(forwarder<T, F>(
                [node](SubscriptionPtr sub) { node->attachUpstream(std::move(sub), static_cast<int>(I)); },
                [node, st](T v) {
                    node->serially([node, st, v = std::move(v)]() mutable {
                        std::get<I>(st->queues).push_back(std::move(v));
                        // One push can complete at most one tuple, so a single check is enough and
                        // no loop is needed.
                        bool ready = std::apply([](const auto&... q) { return (!q.empty() && ...); }, st->queues);
                        if (!ready) return;
                        Out out = std::apply([](auto&... q) { return Out(std::move(q.front())...); }, st->queues);
                        // The moved-from heads are removed before emit, because a value sent from
                        // inside the downstream's receive runs nested in the gate and would
                        // otherwise see them as still waiting.
                        std::apply([](auto&... q) { (q.pop_front(), ...); }, st->queues);
                        node->emit(std::move(out));
                        // Covers a source that finished earlier with values still buffered. If A
                        // sent 1 and 2 and completed, and B has sent only x, then 2 keeps the zip
                        // open; B's y emits (2, y), empties A's queue and finishes here.
                        if (st->exhausted()) node->finish(Completion<F>::finished());
                    });
                },
                [node, st](Completion<F> c) {
                    node->serially([node, st, c] {
                        st->finished[I] = true;
                        // A failure ends the zip at once and leaves buffered values unpaired. A
                        // normal completion ends it only if a finished source has an empty queue.
                        if (c.isFailure() || st->exhausted()) {
                            node->finish(c);
                        } else {
                            node->detachUpstream(static_cast<int>(I), false);
                        }
                    });
                }));
        };
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (subscribeOne(std::integral_constant<std::size_t, I>{}), ...);
        }(std::index_sequence_for<Ts...>{});
    });
}

}  // namespace detail

template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::merge(const AnyPublisher& other) const {
    return detail::mergeAll<O, F>({*this, other});
}

template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::merge(const AnyPublisher& second, const AnyPublisher& third) const {
    return detail::mergeAll<O, F>({*this, second, third});
}

template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::mergeMany(std::vector<AnyPublisher> publishers) {
    return detail::mergeAll<O, F>(std::move(publishers));
}

template <class O, class F>
template <Publisher P>
auto AnyPublisher<O, F>::combineLatest(const P& other) const -> AnyPublisher<std::tuple<O, OutputOf<P>>, F> {
    // The combining helper takes a single failure type for its whole tuple, so the other publisher
    // is first adapted to F.
    return detail::combineLatestAll<F, O, OutputOf<P>>({*this, detail::withFailure<F>(other)});
}

template <class O, class F>
template <Publisher P, Publisher Q>
auto AnyPublisher<O, F>::combineLatest(const P& second, const Q& third) const
    -> AnyPublisher<std::tuple<O, OutputOf<P>, OutputOf<Q>>, F> {
    return detail::combineLatestAll<F, O, OutputOf<P>, OutputOf<Q>>(
        {*this, detail::withFailure<F>(second), detail::withFailure<F>(third)});
}

template <class O, class F>
template <Publisher P>
auto AnyPublisher<O, F>::zip(const P& other) const -> AnyPublisher<std::tuple<O, OutputOf<P>>, F> {
    return detail::zipAll<F, O, OutputOf<P>>({*this, detail::withFailure<F>(other)});
}

template <class O, class F>
template <Publisher P, Publisher Q>
auto AnyPublisher<O, F>::zip(const P& second, const Q& third) const
    -> AnyPublisher<std::tuple<O, OutputOf<P>, OutputOf<Q>>, F> {
    return detail::zipAll<F, O, OutputOf<P>, OutputOf<Q>>(
        {*this, detail::withFailure<F>(second), detail::withFailure<F>(third)});
}

// Only this publisher triggers output; the other one merely updates the remembered value.
// Completion of this publisher ends the result, whatever the other is doing.
template <class O, class F>
template <Publisher P, class Fn>
auto AnyPublisher<O, F>::withLatestFrom(const P& other, Fn combine) const
    -> AnyPublisher<detail::ResultOf<Fn, O, OutputOf<P>>, F> {
    using T = OutputOf<P>;
    using Out = detail::ResultOf<Fn, O, T>;
    AnyPublisher upstream = *this;
    AnyPublisher<T, F> side = detail::withFailure<F>(other);
    struct State {
        std::optional<T> latest;
    };
    return AnyPublisher<Out, F>([upstream, side, combine](SubscriberPtr<Out, F> s) {
        auto node = std::make_shared<detail::Node<Out, F>>(std::move(s));
        auto st = std::make_shared<State>();
        node->start();
        // The side first, so a value it holds already (a current-value subject) is known.
        side.subscribe(detail::forwarder<T, F>(
            [node](SubscriptionPtr sub) { node->attachUpstream(std::move(sub), 1); },
            [node, st](T v) { node->serially([st, v = std::move(v)]() mutable { st->latest = std::move(v); }); },
            [node](Completion<F> c) {
                node->serially([node, c] {
                    // A normal end of the side keeps its last value in use for later upstream
                    // values; only its failure ends the result.
                    if (c.isFailure()) {
                        node->finish(c);
                    } else {
                        node->detachUpstream(1, false);
                    }
                });
            }));
        if (node->isDone()) return;
        upstream.subscribe(detail::forwarder<O, F>(
            [node](SubscriptionPtr sub) { node->attachUpstream(std::move(sub), 0); },
            [node, st, combine](O v) {
                node->serially([node, st, combine, v = std::move(v)]() mutable {
                    // Upstream values arriving before the side has sent anything are dropped, not
                    // held back. The remembered value is passed as an lvalue, so it remains
                    // available for the next call.
                    if (st->latest) node->emit(combine(std::move(v), *st->latest));
                });
            },
            [node](Completion<F> c) { node->serially([node, c] { node->finish(c); }); }));
    });
}

template <class O, class F>
template <Publisher P>
auto AnyPublisher<O, F>::withLatestFrom(const P& other) const -> AnyPublisher<OutputOf<P>, F> {
    using T = OutputOf<P>;
    return withLatestFrom(other, [](O&&, const T& latest) { return latest; });
}

// Mirrors this publisher until the other sends its first value, then completes normally and stops
// both. If the other completes or fails without a value, it is just detached and mirroring
// continues; its failure never reaches the downstream, so its failure type need not match F.
template <class O, class F>
template <Publisher P>
AnyPublisher<O, F> AnyPublisher<O, F>::prefixUntilOutputFrom(const P& other) const {
    using T = OutputOf<P>;
    using G = FailureOf<P>;
    AnyPublisher upstream = *this;
    auto trigger = detail::erase(other);
    return AnyPublisher([upstream, trigger](SubscriberPtr<O, F> s) {
        auto node = std::make_shared<detail::Node<O, F>>(std::move(s));
        node->start();
        // The trigger is subscribed first: if it delivers a value synchronously, the node is over
        // before the upstream is subscribed, and no upstream value gets through.
        trigger.subscribe(detail::forwarder<T, G>(
            [node](SubscriptionPtr sub) { node->attachUpstream(std::move(sub), 1); },
            [node](T) { node->serially([node] { node->finish(Completion<F>::finished()); }); },
            [node](Completion<G>) { node->detachUpstream(1, false); }));
        if (node->isDone()) return;
        upstream.subscribe(detail::forwarder<O, F>(
            [node](SubscriptionPtr sub) { node->attachUpstream(std::move(sub), 0); },
            [node](O v) { node->serially([node, v = std::move(v)]() mutable { node->emit(std::move(v)); }); },
            [node](Completion<F> c) { node->serially([node, c] { node->finish(c); }); }));
    });
}

namespace detail {
// Bookkeeping for operators whose sources are themselves sent by an outer publisher. It is read
// and changed only inside the node's gate.
struct InnerState {
    // Starts at 1 because id 0 belongs to the outer subscription and, in switchToLatest, also
    // means that no inner is current.
    int nextId = 1;
    int active = 0;         // flatMap: live inner publishers; switchToLatest: id of the current one (0: none)
    bool outerFinished = false;
};
}  // namespace detail

// Subscribes to the publisher made from each outer value and merges all their outputs, with no
// limit on how many run at once. It completes when the outer and the last live inner have both
// completed, or on the first failure.
template <class O, class F>
template <class Fn>
auto AnyPublisher<O, F>::flatMap(Fn transform) const -> AnyPublisher<OutputOf<detail::ResultOf<Fn, O>>, F> {
    using T = OutputOf<detail::ResultOf<Fn, O>>;
    AnyPublisher upstream = *this;
    return AnyPublisher<T, F>([upstream, transform](SubscriberPtr<T, F> s) {
        auto node = std::make_shared<detail::Node<T, F>>(std::move(s));
        auto st = std::make_shared<detail::InnerState>();
        node->start();
        upstream.subscribe(detail::forwarder<O, F>(
            [node](SubscriptionPtr sub) { node->attachUpstream(std::move(sub), 0); },
            [node, st, transform](O v) mutable {
                // The transform runs before entering the gate, on the thread that delivered the
                // outer value; only the subscription to its result is serialised.
                AnyPublisher<T, F> inner = detail::withFailure<F>(transform(std::move(v)));
                node->serially([node, st, inner] {
                    // This work may have waited in the gate behind an event that ended the node; a
                    // new inner must not be started then.
                    if (node->isDone()) return;
                    int id = st->nextId++;
                    // Counted before subscribing, since an inner that completes synchronously runs
                    // its completion nested, inside the subscribe call below.
                    ++st->active;
                    inner.subscribe(detail::forwarder<T, F>(
                        [node, id](SubscriptionPtr sub) { node->attachUpstream(std::move(sub), id); },
                        [node](T x) { node->serially([node, x = std::move(x)]() mutable { node->emit(std::move(x)); }); },
                        [node, st, id](Completion<F> c) {
                            node->serially([node, st, id, c] {
                                --st->active;
                                // If the outer has finished with two inners live, the first
                                // completion leaves active at 1 and only detaches; the second
                                // reaches 0 and finishes.
                                if (c.isFailure() || (st->outerFinished && st->active == 0)) {
                                    node->finish(c);
                                } else {
                                    node->detachUpstream(id, false);
                                }
                            });
                        }));
                });
            },
            [node, st](Completion<F> c) {
                node->serially([node, st, c] {
                    st->outerFinished = true;
                    // Ends at once if no inner is live; otherwise the last inner to complete
                    // finishes the node.
                    if (c.isFailure() || st->active == 0) {
                        node->finish(c);
                    } else {
                        node->detachUpstream(0, false);
                    }
                });
            }));
    });
}

// Follows only the most recent publisher sent by the outer one, cancelling the previous inner
// whenever a new one arrives. An inner that ends normally leaves the result open for the next
// until the outer has finished.
template <class O, class F>
auto AnyPublisher<O, F>::switchToLatest() const -> AnyPublisher<typename detail::InnerOutput<O>::type, F>
    requires Publisher<O>
{
    using T = OutputOf<O>;
    AnyPublisher upstream = *this;
    return AnyPublisher<T, F>([upstream](SubscriberPtr<T, F> s) {
        auto node = std::make_shared<detail::Node<T, F>>(std::move(s));
        auto st = std::make_shared<detail::InnerState>();
        node->start();
        upstream.subscribe(detail::forwarder<O, F>(
            [node](SubscriptionPtr sub) { node->attachUpstream(std::move(sub), 0); },
            [node, st](O publisher) {
                AnyPublisher<T, F> inner = detail::withFailure<F>(publisher);
                node->serially([node, st, inner] {
                    if (node->isDone()) return;
                    if (st->active != 0) node->detachUpstream(st->active, true);
                    int id = st->nextId++;
                    // Must be set before subscribing: values the new inner sends synchronously are
                    // compared with it and would be dropped otherwise.
                    st->active = id;
                    inner.subscribe(detail::forwarder<T, F>(
                        [node, id](SubscriptionPtr sub) { node->attachUpstream(std::move(sub), id); },
                        [node, st, id](T x) {
                            node->serially([node, st, id, x = std::move(x)]() mutable {
                                // Cancelling the old inner does not remove events already queued
                                // in the gate. If inner 1 left a value there and inner 2 has taken
                                // over, the ids differ and the value is discarded.
                                if (st->active == id) node->emit(std::move(x));
                            });
                        },
                        [node, st, id](Completion<F> c) {
                            node->serially([node, st, id, c] {
                                // The completion of a replaced inner is ignored, even a failure,
                                // so it cannot end the stream or clear the id of its successor.
                                if (st->active != id) return;
                                st->active = 0;
                                if (c.isFailure() || st->outerFinished) {
                                    node->finish(c);
                                } else {
                                    node->detachUpstream(id, false);
                                }
                            });
                        }));
                });
            },
            [node, st](Completion<F> c) {
                node->serially([node, st, c] {
                    st->outerFinished = true;
                    // When the outer ends while an inner is current, that inner goes on delivering
                    // and its own completion finishes the node.
                    if (c.isFailure() || st->active == 0) {
                        node->finish(c);
                    } else {
                        node->detachUpstream(0, false);
                    }
                });
            }));
    });
}

}  // namespace reactive
