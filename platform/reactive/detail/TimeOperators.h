/*
 * Moves the signals of a publisher onto a scheduler, postpones or thins them out, or ends a stream
 * that goes silent. receiveOn, delay, debounce and throttle pass lift a pair of handlers, one for
 * values and one for the completion; subscribeOn and timeout build a Node themselves and feed it
 * from a forwarder subscribed to the upstream. Outside subscribeOn, scheduled work re-enters the
 * node through serially before it emits or finishes. The State of debounce, throttle and timeout
 * is touched only inside that gate, so it needs no lock of its own.
 */
#pragma once
// Operators that move events to a scheduler or measure time on it. Scheduled work holds its
// node weakly: a cancelled subscription is freed at once and late timers find nothing to do.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/reactive/detail/Nodes.h"

namespace reactive {

// Each value and the completion become separate jobs on the scheduler, so the downstream order is
// the order in which the scheduler runs them. The completion takes the same route because
// finishing the node directly would let it overtake values still queued.
template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::receiveOn(dispatch::AnyScheduler scheduler) const {
    return detail::lift<O, F>(*this, [scheduler] {
        return detail::handler(
            [scheduler](O&& v, auto& n) {
                std::weak_ptr<detail::Node<O, F>> weak = n.shared_from_this();
                scheduler.schedule([weak, v = std::move(v)]() mutable {
                    if (auto node = weak.lock()) node->serially([node, v = std::move(v)]() mutable { node->emit(std::move(v)); });
                });
            },
            [scheduler](Completion<F>&& c, auto& n) {
                std::weak_ptr<detail::Node<O, F>> weak = n.shared_from_this();
                scheduler.schedule([weak, c] {
                    if (auto node = weak.lock()) node->serially([node, c] { node->finish(c); });
                });
            });
    });
}

// Only the act of subscribing moves to the scheduler; values and completion are passed on directly
// from wherever the upstream produces them.
template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::subscribeOn(dispatch::AnyScheduler scheduler) const {
    AnyPublisher upstream = *this;
    return AnyPublisher([upstream, scheduler](SubscriberPtr<O, F> s) {
        auto node = std::make_shared<detail::Node<O, F>>(std::move(s));
        node->start();
        // This job owns the node strongly, so expiry of the node cannot stop it. The isDone test
        // does that instead: a node that is done by now never reaches the upstream.
        scheduler.schedule([upstream, node] {
            if (node->isDone()) return;
            upstream.subscribe(detail::forwarder<O, F>([node](SubscriptionPtr sub) { node->attachUpstream(std::move(sub)); },
                                                       [node](O v) { node->emit(std::move(v)); },
                                                       [node](Completion<F> c) { node->finish(std::move(c)); }));
        });
    });
}

// Emits a value only after dueTime has gone by with no newer one. No timer is cancelled: each
// value arms its own and raises generation, and a timer acts only if its number is still current.
// With dueTime 3 and values at 0 and 2, the timer due at 3 holds 1 but finds 2 and does nothing;
// the one due at 5 holds 2 and emits the second value.
template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::debounce(dispatch::TimeInterval dueTime, dispatch::AnyScheduler scheduler) const {
    struct State {
        std::optional<O> pending;
        std::uint64_t generation = 0;
    };
    return detail::lift<O, F>(*this, [dueTime, scheduler] {
        auto st = std::make_shared<State>();
        return detail::handler(
            [st, dueTime, scheduler](O&& v, auto& n) {
                auto node = n.shared_from_this();
                std::weak_ptr<detail::Node<O, F>> weak = node;
                node->serially([st, weak, dueTime, scheduler, v = std::move(v)]() mutable {
                    st->pending = std::move(v);
                    auto generation = ++st->generation;
                    scheduler.scheduleAfter(dueTime, [st, weak, generation] {
                        auto node = weak.lock();
                        if (!node) return;
                        node->serially([st, node, generation] {
                            // The generation can still match while pending is empty: a normal
                            // completion flushes the value without raising the number.
                            if (st->generation != generation || !st->pending) return;
                            O value = std::move(*st->pending);
                            st->pending.reset();
                            node->emit(std::move(value));
                        });
                    });
                });
            },
            [st, scheduler](Completion<F>&& c, auto& n) {
                std::weak_ptr<detail::Node<O, F>> weak = n.shared_from_this();
                scheduler.schedule([st, weak, c] {
                    auto node = weak.lock();
                    if (!node) return;
                    node->serially([st, node, c] {
                        // A normal finish sends the waiting value first, without waiting out
                        // dueTime; a failure goes straight to finish and does not flush it.
                        if (c.isFinished() && st->pending) {
                            O value = std::move(*st->pending);
                            st->pending.reset();
                            node->emit(std::move(value));
                        }
                        node->finish(c);
                    });
                });
            });
    });
}

// Lets one value through per interval and holds at most one more for the end of it. With interval
// 10, a value at 0 goes out directly and one at 3 is held with a timer of 0 + 10 - 3 = 7. Another
// at 6 replaces it if latest is set and is dropped otherwise. At 10 the timer emits the held value
// and a new interval starts there.
template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::throttle(dispatch::TimeInterval interval, dispatch::AnyScheduler scheduler,
                                                bool latest) const {
    struct State {
        std::optional<O> pending;
        std::optional<dispatch::TimeInterval> lastEmission;
        bool timerArmed = false;
    };
    return detail::lift<O, F>(*this, [interval, scheduler, latest] {
        auto st = std::make_shared<State>();
        return detail::handler(
            [st, interval, scheduler, latest](O&& v, auto& n) {
                auto node = n.shared_from_this();
                std::weak_ptr<detail::Node<O, F>> weak = node;
                node->serially([st, weak, interval, scheduler, latest, v = std::move(v)]() mutable {
                    auto now = scheduler.now();
                    // An armed timer blocks the direct path even when the interval has already run
                    // out, so a newer value cannot overtake the one held for a late timer.
                    if (!st->timerArmed && (!st->lastEmission || now - *st->lastEmission >= interval)) {
                        st->lastEmission = now;
                        scheduler.schedule([weak, v = std::move(v)]() mutable {
                            if (auto node = weak.lock()) {
                                node->serially([node, v = std::move(v)]() mutable { node->emit(std::move(v)); });
                            }
                        });
                        return;
                    }
                    if (latest || !st->pending) st->pending = std::move(v);
                    if (st->timerArmed) return;
                    st->timerArmed = true;
                    // Getting here without a timer means the test above failed on elapsed time, so
                    // lastEmission is set and the wait is the rest of the interval.
                    auto wait = std::max<dispatch::TimeInterval>(0, *st->lastEmission + interval - now);
                    scheduler.scheduleAfter(wait, [st, weak, scheduler] {
                        auto node = weak.lock();
                        if (!node) return;
                        node->serially([st, node, scheduler] {
                            st->timerArmed = false;
                            if (!st->pending) return;
                            st->lastEmission = scheduler.now();
                            O value = std::move(*st->pending);
                            st->pending.reset();
                            node->emit(std::move(value));
                        });
                    });
                });
            },
            [st, scheduler](Completion<F>&& c, auto& n) {
                std::weak_ptr<detail::Node<O, F>> weak = n.shared_from_this();
                scheduler.schedule([st, weak, c] {
                    auto node = weak.lock();
                    if (!node) return;
                    node->serially([st, node, c] {
                        if (c.isFinished() && st->pending) {
                            O value = std::move(*st->pending);
                            st->pending.reset();
                            node->emit(std::move(value));
                        }
                        node->finish(c);
                    });
                });
            });
    });
}

// Shifts the whole stream by interval. Each value gets its own timer, which keeps the spacing
// between values. The completion, failures included, waits just as long, or it would arrive ahead
// of values still on their way.
template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::delay(dispatch::TimeInterval interval, dispatch::AnyScheduler scheduler) const {
    return detail::lift<O, F>(*this, [interval, scheduler] {
        return detail::handler(
            [interval, scheduler](O&& v, auto& n) {
                std::weak_ptr<detail::Node<O, F>> weak = n.shared_from_this();
                scheduler.scheduleAfter(interval, [weak, v = std::move(v)]() mutable {
                    if (auto node = weak.lock()) node->serially([node, v = std::move(v)]() mutable { node->emit(std::move(v)); });
                });
            },
            [interval, scheduler](Completion<F>&& c, auto& n) {
                std::weak_ptr<detail::Node<O, F>> weak = n.shared_from_this();
                scheduler.scheduleAfter(interval, [weak, c] {
                    if (auto node = weak.lock()) node->serially([node, c] { node->finish(c); });
                });
            });
    });
}

// Ends the stream when interval passes without a value, counted from the subscription and then
// from the latest value. The scheduler runs only the timers; values are not moved to it.
template <class O, class F>
AnyPublisher<O, F> AnyPublisher<O, F>::timeout(dispatch::TimeInterval interval, dispatch::AnyScheduler scheduler,
                                               std::function<F()> customError) const {
    struct State {
        std::uint64_t generation = 0;
    };
    AnyPublisher upstream = *this;
    return AnyPublisher([upstream, interval, scheduler, customError](SubscriberPtr<O, F> s) {
        auto node = std::make_shared<detail::Node<O, F>>(std::move(s));
        auto st = std::make_shared<State>();
        std::weak_ptr<detail::Node<O, F>> weak = node;
        // Runs inside the node's gate.
        auto arm = [st, weak, interval, scheduler, customError] {
            // Raising the number disarms every earlier timer. The first arm takes 1 and the first
            // value takes 2, so the timer holding 1 wakes, sees 2 and returns.
            auto generation = ++st->generation;
            scheduler.scheduleAfter(interval, [st, weak, generation, customError] {
                auto node = weak.lock();
                if (!node) return;
                node->serially([st, node, generation, customError] {
                    if (st->generation != generation) return;
                    if (customError) {
                        node->finish(Completion<F>::failure(customError()));
                    } else {
                        node->finish(Completion<F>::finished());
                    }
                });
            });
        };
        node->start();
        // Armed before subscribing, so an upstream that never sends anything still times out.
        // Arming afterwards would start a fresh timer behind a completion delivered during
        // subscribe.
        node->serially(arm);
        upstream.subscribe(detail::forwarder<O, F>(
            [node](SubscriptionPtr sub) { node->attachUpstream(std::move(sub)); },
            [node, arm](O v) {
                node->serially([node, arm, v = std::move(v)]() mutable {
                    if (node->isDone()) return;
                    arm();
                    node->emit(std::move(v));
                });
            },
            [node, st](Completion<F> c) {
                node->serially([node, st, c] {
                    // Makes the running timer stale, so it does not try to finish the node again.
                    ++st->generation;
                    node->finish(c);
                });
            }));
    });
}

}  // namespace reactive
