/*
 * Checks the single-stream operators and those that manage inner publishers, looking at emitted
 * values, the completion and the cancellation of upstreams. Most tests record a publisher, send to
 * subjects by hand and compare the recording with a fixed list. Cold sources such as Sequence
 * start over for each recording, while subjects let a test place a failure or finish between
 * chosen values. Probe is wrapped around an upstream where its cancellation matters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "tests/support/PublisherRecorder.h"
#include "platform/reactive/Reactive.h"

using namespace reactive;
using reactivetest::record;

namespace {
enum class Failure { offline, denied, parse };

// A cold publisher that counts its subscriptions and cancellations.
struct Probe {
    int subscriptions = 0;
    int cancels = 0;
    // Wraps p so that this probe counts its events. The handlers capture this, so the probe has to
    // outlive the subscription.
    template <class O, class F>
    AnyPublisher<O, F> watch(const AnyPublisher<O, F>& p) {
        return p.handleEvents({.receiveSubscription = [this] { ++subscriptions; }, .receiveCancel = [this] { ++cancels; }});
    }
};
}  // namespace

TEST(Operators, TransformingOperatorsKeepOrderAndCompletion) {
    auto numbers = Sequence<int, Failure>({1, 2, 2, 3, 3, 3, 4});
    EXPECT_EQ(record(numbers.map([](int v) { return std::to_string(v); })).values(),
              (std::vector<std::string>{"1", "2", "2", "3", "3", "3", "4"}));
    EXPECT_EQ(record(numbers.filter([](int v) { return v % 2 == 0; })).values(), (std::vector<int>{2, 2, 4}));
    EXPECT_EQ(record(numbers.compactMap([](int v) { return v > 2 ? std::optional<int>(v) : std::nullopt; })).values(),
              (std::vector<int>{3, 3, 3, 4}));
    // Runs of equal neighbours shrink to one value each.
    EXPECT_EQ(record(numbers.removeDuplicates()).values(), (std::vector<int>{1, 2, 3, 4}));
    // The seed 0 is not emitted itself; each input gives the new running total, so 1, 2, 2 become
    // 1, 3, 5.
    EXPECT_EQ(record(numbers.scan(0, [](int acc, int v) { return acc + v; })).values(),
              (std::vector<int>{1, 3, 5, 8, 11, 14, 18}));
    EXPECT_EQ(record(numbers.dropFirst(5)).values(), (std::vector<int>{3, 4}));
    EXPECT_EQ(record(numbers.prefix(2)).values(), (std::vector<int>{1, 2}));
    EXPECT_EQ(record(numbers.first([](int v) { return v > 2; })).values(), (std::vector<int>{3}));
    auto collected = record(numbers.collect());
    // The seven values arrive as one vector, sent when the source finishes.
    EXPECT_EQ(collected.values(), (std::vector<std::vector<int>>{{1, 2, 2, 3, 3, 3, 4}}));
    EXPECT_TRUE(collected.finished());
    EXPECT_EQ(record(numbers.prepend(std::vector<int>{-1, 0}).append(9)).values(),
              (std::vector<int>{-1, 0, 1, 2, 2, 3, 3, 3, 4, 9}));
    EXPECT_EQ(record(Sequence<std::optional<int>>({1, std::nullopt}).replaceNil(0)).values(), (std::vector<int>{1, 0}));
    EXPECT_EQ(record(Empty<int>().replaceEmpty(5)).values(), std::vector<int>{5});
    EXPECT_EQ(record(Just(1).replaceEmpty(5)).values(), std::vector<int>{1});
    auto ignored = record(numbers.ignoreOutput());
    EXPECT_TRUE(ignored.values().empty());
    EXPECT_TRUE(ignored.finished());
}

TEST(Operators, FailureStopsCollectAndAppend) {
    PassthroughSubject<int, Failure> subject;
    auto collected = record(subject.collect());
    auto appended = record(subject.append(99));
    subject.send(1);
    subject.send(Completion<Failure>::failure(Failure::offline));
    // collect holds its values back until a normal finish, so the 1 is lost when the failure
    // comes.
    EXPECT_TRUE(collected.values().empty());
    EXPECT_EQ(collected.failure(), Failure::offline);
    // The appended 99 would start only after a normal finish; the failure passes through instead.
    EXPECT_EQ(appended.values(), std::vector<int>{1});
    EXPECT_EQ(appended.failure(), Failure::offline);
}

TEST(Operators, FirstAndPrefixCancelTheirUpstream) {
    PassthroughSubject<int> subject;
    Probe probe;
    auto r = record(probe.watch(subject.eraseToAnyPublisher()).prefix(2));
    subject.send(1);
    subject.send(2);
    // The second value already finished the recording, so this one must not show up.
    subject.send(3);
    EXPECT_EQ(r.values(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(r.finished());
    // The subject never finishes by itself, so prefix has to release it on reaching its limit.
    EXPECT_EQ(probe.cancels, 1);
}

TEST(Operators, TryMapEndsTheStreamWithTheFailure) {
    auto parse = [](const std::string& s) {
        return s.empty() ? Result<int, Failure>::failure(Failure::parse) : Result<int, Failure>::success(int(s.size()));
    };
    // "ab" gives its length 2, the empty string fails, and "abc" is no longer parsed.
    auto checked = record(Sequence<std::string, Failure>({"ab", "", "abc"}).tryMap(parse));
    EXPECT_EQ(checked.values(), std::vector<int>{2});
    EXPECT_EQ(checked.failure(), Failure::parse);

    // 10 / 1 gives 10, then 0 throws, and the remaining 2 is not processed.
    auto throwing = record(Sequence<int, Failure>({1, 0, 2}).tryMap(
        [](int v) {
            if (v == 0) throw std::invalid_argument("zero");
            return 10 / v;
        },
        [](std::exception_ptr e) {
            try {
                // Rethrowing is how the type behind an exception_ptr is found, so that each type
                // can map to its own failure.
                std::rethrow_exception(e);
            } catch (const std::invalid_argument&) {
                return Failure::parse;
            } catch (...) {
                return Failure::offline;
            }
        }));
    EXPECT_EQ(throwing.values(), std::vector<int>{10});
    EXPECT_EQ(throwing.failure(), Failure::parse);
}

TEST(Operators, MapErrorCatchAndReplaceError) {
    auto failing = Fail<int, Failure>(Failure::denied);
    EXPECT_EQ(record(failing.mapError([](Failure f) { return f == Failure::denied ? std::string("no") : "?"; })).failure(),
              "no");

    PassthroughSubject<int, Failure> subject;
    Failure caught = Failure::offline;
    // The value sent before the failure stays in the output, and the replacement sequence follows
    // it. That sequence cannot fail, so neither can the recovered publisher.
    auto recovered = record(subject.catchError([&](Failure f) {
        caught = f;
        return Sequence<int>({7, 8});
    }));
    subject.send(1);
    subject.send(Completion<Failure>::failure(Failure::denied));
    EXPECT_EQ(caught, Failure::denied);
    EXPECT_EQ(recovered.values(), (std::vector<int>{1, 7, 8}));
    EXPECT_TRUE(recovered.finished());

    // The 1 gets through, then the appended failure turns into the value 0 and a normal finish.
    auto replaced = record(Sequence<int, Failure>({1}).append(failing).replaceError(0));
    EXPECT_EQ(replaced.values(), (std::vector<int>{1, 0}));
    EXPECT_TRUE(replaced.finished());
}

TEST(Operators, RetrySubscribesAgainAfterEachFailureUntilAttemptsRunOut) {
    int attempts = 0;
    auto flaky = [&](int failuresBeforeSuccess) {
        // Deferred runs its closure for each subscription, so attempts counts subscriptions rather
        // than calls to flaky.
        return Deferred([&attempts, failuresBeforeSuccess]() -> AnyPublisher<int, Failure> {
            ++attempts;
            if (attempts <= failuresBeforeSuccess) return Fail<int, Failure>(Failure::offline);
            return Just(attempts).setFailureType<Failure>();
        });
    };
    // Attempts 1 and 2 fail and the second retry succeeds, emitting the attempt number 3.
    auto ok = record(flaky(2).retry(2));
    EXPECT_EQ(ok.values(), std::vector<int>{3});
    EXPECT_TRUE(ok.finished());

    attempts = 0;
    auto exhausted = record(flaky(5).retry(2));
    // One first attempt plus two retries make three; the last failure is then passed on.
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(exhausted.failure(), Failure::offline);

    // An asynchronous source: the retry subscribes again when the failure arrives.
    PassthroughSubject<int, Failure> first;
    PassthroughSubject<int, Failure> second;
    int subscription = 0;
    // The first subscription gets first and any later one gets second, so receiving the 4 proves
    // that retry moved on.
    auto r = record(Deferred([&]() -> AnyPublisher<int, Failure> { return ++subscription == 1 ? first : second; }).retry(1));
    first.send(Completion<Failure>::failure(Failure::denied));
    second.send(4);
    EXPECT_EQ(r.values(), std::vector<int>{4});
    EXPECT_FALSE(r.completion());
}

TEST(Operators, MaterializeTurnsEveryEventIntoAValue) {
    using E = Event<int, Failure>;
    // The failure becomes an ordinary value, so the materialized stream itself finishes normally.
    auto failed = record(Just(1).setFailureType<Failure>().append(Fail<int, Failure>(Failure::denied)).materialize());
    EXPECT_EQ(failed.values(), (std::vector<E>{E::value(1), E::failure(Failure::denied)}));
    EXPECT_TRUE(failed.finished());
    EXPECT_EQ(record(Empty<int, Failure>().materialize()).values(), std::vector<E>{E::finished()});
}

TEST(Operators, HandleEventsSeesEveryStage) {
    std::vector<std::string> log;
    PassthroughSubject<int> subject;
    auto r = record(subject.handleEvents({.receiveSubscription = [&] { log.push_back("subscribed"); },
                                          .receiveOutput = [&](const int& v) { log.push_back(std::to_string(v)); },
                                          .receiveCompletion = [&](const Completion<Never>&) { log.push_back("done"); },
                                          .receiveCancel = [&] { log.push_back("cancel"); }}));
    subject.send(1);
    r.cancel();
    subject.send(2);
    // Cancelling is not a completion, so "done" is missing, and the 2 sent afterwards is not
    // logged.
    EXPECT_EQ(log, (std::vector<std::string>{"subscribed", "1", "cancel"}));
}

TEST(Operators, FlatMapRunsInnerPublishersTogetherAndFinishesAfterAllOfThem) {
    PassthroughSubject<int, Failure> outer;
    std::vector<PassthroughSubject<std::string, Failure>> inners(2);
    // The closure returns a copy of the subject, and sends on the original in inners still reach
    // flatMap.
    auto r = record(outer.flatMap([&](int i) { return inners[i]; }));
    outer.send(0);
    outer.send(1);
    // The second inner publisher sends first: output follows arrival, not the order of the outer
    // values.
    inners[1].send("b1");
    inners[0].send("a1");
    outer.send(finished);
    inners[0].send(finished);
    // The outer publisher and one inner have finished, but the other inner is still live.
    EXPECT_FALSE(r.completion());
    inners[1].send("b2");
    inners[1].send(finished);
    EXPECT_EQ(r.values(), (std::vector<std::string>{"b1", "a1", "b2"}));
    EXPECT_TRUE(r.finished());

    // A failing inner publisher fails the whole and cancels the others.
    PassthroughSubject<int, Failure> outer2;
    Probe probe;
    PassthroughSubject<int, Failure> healthy;
    auto failing = record(outer2.flatMap([&](int i) -> AnyPublisher<int, Failure> {
        if (i == 0) return probe.watch(healthy.eraseToAnyPublisher());
        return Fail<int, Failure>(Failure::offline);
    }));
    outer2.send(0);
    // The value 1 maps to a publisher that fails at once, while the healthy one from value 0 is
    // still subscribed.
    outer2.send(1);
    EXPECT_EQ(failing.failure(), Failure::offline);
    EXPECT_EQ(probe.cancels, 1);

    // Cancelling the result cancels live inner publishers.
    PassthroughSubject<int, Failure> outer3;
    Probe inner;
    // healthy can be used again, since the failure above cancelled a subscription to it and did
    // not complete it.
    auto cancelled = record(outer3.flatMap([&](int) { return inner.watch(healthy.eraseToAnyPublisher()); }));
    outer3.send(0);
    cancelled.cancel();
    EXPECT_EQ(inner.cancels, 1);
}

TEST(Operators, SwitchToLatestFollowsOnlyTheNewestInnerPublisher) {
    PassthroughSubject<AnyPublisher<int, Never>> outer;
    PassthroughSubject<int> a;
    PassthroughSubject<int> b;
    Probe probeA;
    auto r = record(outer.switchToLatest());
    outer.send(probeA.watch(a.eraseToAnyPublisher()));
    a.send(1);
    outer.send(b);
    // The arrival of b ends the subscription to a at once, before b has sent anything.
    EXPECT_EQ(probeA.cancels, 1);
    a.send(2);
    b.send(3);
    outer.send(finished);
    // The outer publisher is done, but the newest inner one can still send.
    EXPECT_FALSE(r.completion());
    b.send(finished);
    EXPECT_EQ(r.values(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(r.finished());
}

TEST(Operators, WithLatestFromPairsEachValueWithTheOthersLatest) {
    PassthroughSubject<int> taps;
    PassthroughSubject<std::string> candidate;
    auto r = record(taps.withLatestFrom(candidate, [](int tap, const std::string& c) { return c + std::to_string(tap); }));
    taps.send(1);  // nothing yet to pair with
    candidate.send("x");
    candidate.send("y");
    taps.send(2);
    candidate.send(finished);  // the latest stays usable
    taps.send(3);
    // The 1 is dropped rather than kept until a candidate arrives, and "y" is used twice because
    // pairing does not consume it.
    EXPECT_EQ(r.values(), (std::vector<std::string>{"y2", "y3"}));
    EXPECT_FALSE(r.completion());
    // The publisher of taps decides when the result ends; the finish of candidate did not.
    taps.send(finished);
    EXPECT_TRUE(r.finished());

    CurrentValueSubject<int> current(5);
    // Without a combining closure the other publisher's value is emitted alone. Just sends its one
    // value immediately, so the 5 has to be in place by then.
    EXPECT_EQ(record(Just(Unit{}).withLatestFrom(current)).values(), std::vector<int>{5});
}

TEST(Operators, PrefixUntilOutputFromStopsAtTheTriggersFirstValue) {
    PassthroughSubject<int> values;
    PassthroughSubject<Unit> stop;
    Probe probe;
    auto r = record(probe.watch(values.eraseToAnyPublisher()).prefixUntilOutputFrom(stop));
    values.send(1);
    values.send(2);
    stop.send();
    values.send(3);
    EXPECT_EQ(r.values(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(r.finished());
    // The trigger also cancels the upstream, which was still open.
    EXPECT_EQ(probe.cancels, 1);
}
