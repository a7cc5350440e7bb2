/*
 * Checks the basic publishers, the subjects and relays, and the rules of cancellation. Some
 * publishers do their work per subscription, such as Deferred and Create, while a Future runs once
 * and keeps its result; subjects pass on what is sent to them. Delivery happens inside the call
 * that sends or subscribes, so results are read straight afterwards. The cancellation tests hold
 * subscriptions in handles and bags, and use weak pointers to see when closures are released.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "tests/support/PublisherRecorder.h"
#include "platform/reactive/Reactive.h"

using namespace reactive;
using reactivetest::record;

namespace {
enum class SourceFailure { offline, denied };
}

TEST(Sources, JustFailEmptyAndSequenceSendWhatTheySayToEverySubscriber) {
    auto just = Just(7).setFailureType<SourceFailure>();
    // The second pass shows that a subscription uses nothing up: the next subscriber gets the same
    // 7 and finish.
    for (int i = 0; i < 2; ++i) {
        auto r = record(just);
        EXPECT_EQ(r.values(), std::vector<int>{7});
        EXPECT_TRUE(r.finished());
    }
    auto fail = record(Fail<int, SourceFailure>(SourceFailure::denied));
    EXPECT_TRUE(fail.values().empty());
    EXPECT_EQ(fail.failure(), SourceFailure::denied);

    EXPECT_TRUE(record(Empty<int>()).finished());
    // With false the publisher sends nothing and stays open, so there is no completion at all.
    auto never = record(Empty<int>(false));
    EXPECT_FALSE(never.completion());

    EXPECT_EQ(record(Sequence<std::string>({"a", "b"})).values(), (std::vector<std::string>{"a", "b"}));
    // A default-constructed AnyPublisher acts as an empty one: it finishes without a value.
    EXPECT_TRUE(record(AnyPublisher<int, SourceFailure>()).finished());
}

TEST(Sources, DeferredRunsItsFactoryOncePerSubscription) {
    int runs = 0;
    Deferred deferred([&runs] {
        ++runs;
        // Returning the counter makes each result name the run it came from: 1 for the first
        // subscription, 2 for the second.
        return Just(runs);
    });
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(record(deferred).values(), std::vector<int>{1});
    EXPECT_EQ(record(deferred).values(), std::vector<int>{2});
    EXPECT_EQ(runs, 2);
}

TEST(Sources, FutureRunsOnceAtCreationAndKeepsItsResultForLateSubscribers) {
    int runs = 0;
    // The promise is kept outside the closure so that the test can fulfil it after a subscriber
    // has joined.
    Future<int, SourceFailure>::Promise kept;
    Future<int, SourceFailure> future([&](auto promise) {
        ++runs;
        kept = promise;
    });
    // The closure has already run, although nobody has subscribed yet.
    EXPECT_EQ(runs, 1);
    auto early = record(future);
    EXPECT_TRUE(early.values().empty());

    kept(success(5));
    kept(failure(SourceFailure::offline));  // later calls are ignored
    EXPECT_EQ(early.values(), std::vector<int>{5});
    EXPECT_TRUE(early.finished());

    auto late = record(future);
    EXPECT_EQ(late.values(), std::vector<int>{5});
    EXPECT_TRUE(late.finished());
    EXPECT_EQ(runs, 1);

    // Here the promise is fulfilled while the future is still being built; the failure is kept for
    // the subscriber that comes later.
    Future<int, SourceFailure> failing([](auto promise) { promise(failure(SourceFailure::offline)); });
    auto f = record(failing);
    EXPECT_TRUE(f.values().empty());
    EXPECT_EQ(f.failure(), SourceFailure::offline);
}

TEST(Sources, DeferredFutureRunsPerSubscription) {
    std::atomic<int> runs = 0;
    // A Future alone would run once and repeat its result. Wrapped in Deferred, a new Future is
    // built per subscription, so the results are 1 and then 2.
    auto publisher = Deferred([&runs] {
        return Future<int, Never>([&runs](auto promise) { promise(success(++runs)); });
    });
    EXPECT_EQ(record(publisher).values(), std::vector<int>{1});
    EXPECT_EQ(record(publisher).values(), std::vector<int>{2});
}

TEST(Subjects, PassthroughReachesOnlyPresentSubscribersAndReplaysOnlyItsCompletion) {
    PassthroughSubject<int, SourceFailure> subject;
    // Nobody is subscribed yet, so this value is lost; first starts at 2 and second at 3.
    subject.send(1);
    auto first = record(subject);
    subject.send(2);
    auto second = record(subject);
    subject.send(3);
    subject.send(Completion<SourceFailure>::failure(SourceFailure::denied));
    // The subject has already failed, so 4 reaches nobody.
    subject.send(4);
    auto late = record(subject);

    EXPECT_EQ(first.values(), (std::vector<int>{2, 3}));
    EXPECT_EQ(second.values(), std::vector<int>{3});
    EXPECT_EQ(first.failure(), SourceFailure::denied);
    EXPECT_TRUE(late.values().empty());
    EXPECT_EQ(late.failure(), SourceFailure::denied);
}

TEST(Subjects, CopiesOfASubjectShareIt) {
    PassthroughSubject<Unit> subject;
    PassthroughSubject<Unit> copy = subject;
    auto r = record(subject);
    // The recorder listens to the original, so a value sent through the copy arrives only if both
    // share one state.
    copy.send();
    copy.send(finished);
    EXPECT_EQ(r.values().size(), 1u);
    EXPECT_TRUE(r.finished());
}

TEST(Subjects, CurrentValueHandsItsValueToNewSubscribersUntilCompleted) {
    CurrentValueSubject<std::string> subject("a");
    auto first = record(subject);
    subject.send("b");
    EXPECT_EQ(subject.value(), "b");
    auto second = record(subject);
    // setValue publishes just as send does: both subscribers receive c.
    subject.setValue("c");
    EXPECT_EQ(first.values(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(second.values(), (std::vector<std::string>{"b", "c"}));

    subject.send(finished);
    // A send after the finish changes nothing: the stored value stays c, and a late subscriber
    // gets the finish without a value.
    subject.send("d");
    EXPECT_EQ(subject.value(), "c");
    auto late = record(subject);
    EXPECT_TRUE(late.values().empty());
    EXPECT_TRUE(late.finished());
}

TEST(Subjects, RelaysOnlyAcceptValues) {
    PassthroughRelay<int> relay;
    CurrentValueRelay<int> current(1);
    // Subscribing to the merge makes the current-value relay hand over its 1 at once, so 1 comes
    // before the accepted 2 and 3.
    auto r = record(relay.merge(current));
    relay.accept(2);
    current.accept(3);
    EXPECT_EQ(r.values(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(current.value(), 3);
    EXPECT_FALSE(r.completion());
}

TEST(Subjects, SendingIntoTheSameSubjectFromItsCallbackIsDeliveredNested) {
    PassthroughSubject<int> subject;
    std::vector<int> seen;
    auto c = subject.sink([&](int v) {
        // The value is recorded before the nested send. Send 1 leads to 2 and then 3 inside the
        // first call, so recording afterwards would give 3, 2, 1. The v < 3 test ends the nesting.
        seen.push_back(v);
        if (v < 3) subject.send(v + 1);
    });
    subject.send(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(Cancellation, AnyCancellableCancelsOnDestructionAndReplacement) {
    PassthroughSubject<int> subject;
    std::vector<int> seen;
    {
        AnyCancellable c = subject.sink([&](int v) { seen.push_back(v); });
        subject.send(1);
        // Only the new closure hears the next 2, which gives 20; if the old one were still
        // subscribed, a plain 2 would be recorded as well.
        c = subject.sink([&](int v) { seen.push_back(v * 10); });  // the first subscription ends here
        subject.send(2);
    }
    subject.send(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 20}));

    CancellableSet bag;
    // Without store() the returned handle would die at the end of this statement and cancel the
    // subscription.
    subject.sink([&](int v) { seen.push_back(v); }).store(bag);
    subject.send(4);
    bag.clear();
    subject.send(5);
    EXPECT_EQ(seen.back(), 4);
}

TEST(Cancellation, CancellingInsideTheOwnCallbackStopsAtOnce) {
    PassthroughSubject<int> source;
    // Declared before the sink so that the callback can reach its own handle.
    AnyCancellable c;
    std::vector<int> seen;
    bool completed = false;
    c = source.map([](int v) { return v; }).sink([&](Completion<Never>) { completed = true; },
                                                  [&](int v) {
                                                      seen.push_back(v);
                                                      if (v == 2) c.cancel();
                                                  });
    for (int v : {1, 2, 3, 4}) source.send(v);
    source.send(finished);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    // The finish was sent after the cancel, and a cancelled subscription does not hear its
    // completion either.
    EXPECT_FALSE(completed);

    // Destroying the last handle from inside the callback releases the closure safely.
    PassthroughSubject<int> subject;
    // The closure captures the holder of its own handle, which forms a cycle: holder,
    // subscription, closure, holder. Replacing the handle inside the callback is what breaks it.
    auto holder = std::make_shared<AnyCancellable>();
    auto counter = std::make_shared<int>(0);
    *holder = subject.sink([holder, counter](int) {
        // The captured counter is used before the handle is replaced, since that replacement gives
        // up the subscription that owns this closure.
        ++*counter;
        *holder = AnyCancellable();
    });
    std::weak_ptr<int> alive = counter;
    // From here the closure's copy is the only owner, so the weak pointer tells whether the
    // closure still exists.
    counter.reset();
    subject.send(1);
    subject.send(2);
    EXPECT_TRUE(alive.expired());  // the closure (and the cycle through `holder`) is gone
}

TEST(Cancellation, CancellingReleasesTheClosuresOfTheWholeChain) {
    PassthroughSubject<int> subject;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> alive = token;
    AnyCancellable c = subject.map([token](int v) { return v + *token; })
                           .filter([token](int) { return true; })
                           .combineLatest(Just(1))
                           .sink([token](auto) {});
    // The token now lives only in the three closures of the chain, so it expires once the last of
    // them has been released.
    token.reset();
    EXPECT_FALSE(alive.expired());
    // The handle itself stays in scope, so it is the cancel and not the destruction of c that must
    // release the closures.
    c.cancel();
    EXPECT_TRUE(alive.expired());
}

TEST(Sources, CreateWrapsACallbackApiAndStopsItOnCancel) {
    int stops = 0;
    std::function<void(int)> callback;  // the "API" keeps the callback it was given
    // The closure starts the wrapped work for a subscriber and returns the function that stops it.
    // The emitter is copied into the callback, so it can send after this closure has returned.
    auto publisher = Create<int, SourceFailure>([&](Emitter<int, SourceFailure> emitter) {
        callback = [emitter](int v) {
            if (v < 0) {
                emitter.send(Completion<SourceFailure>::failure(SourceFailure::offline));
            } else {
                emitter.send(v);
            }
        };
        return [&stops] { ++stops; };
    });
    auto r = record(publisher);
    callback(1);
    callback(-1);
    // The negative number ended the subscription with a failure, so this 2 is ignored.
    callback(2);
    EXPECT_EQ(r.values(), std::vector<int>{1});
    EXPECT_EQ(r.failure(), SourceFailure::offline);
    EXPECT_EQ(stops, 0);  // it ended by itself

    // Subscribing again runs the closure again and points callback at the new emitter, so the
    // later callback(3) goes to the cancelled subscription.
    auto cancelled = record(publisher);
    cancelled.cancel();
    EXPECT_EQ(stops, 1);
    callback(3);
    EXPECT_TRUE(cancelled.values().empty());
    callback = nullptr;
}

TEST(Cancellation, AOneShotSubscriptionLeavesTheBagOnceItHasEnded) {
    SubscriptionBag bag;
    PassthroughSubject<int, SourceFailure> request;
    PassthroughSubject<int> taps;
    std::vector<std::string> seen;
    taps.sink([&](int v) { seen.push_back("tap " + std::to_string(v)); }).store(bag);
    // Unlike the stored tap subscription, this one takes itself out of the bag when its completion
    // arrives, so the size goes from 2 to 1 on the failure.
    sinkOnce(request, bag, [&](Completion<SourceFailure> c) { seen.push_back(c.isFinished() ? "finished" : "failed"); },
             [&](int v) { seen.push_back("answer " + std::to_string(v)); });
    EXPECT_EQ(bag.size(), 2u);

    request.send(3);
    EXPECT_EQ(bag.size(), 2u) << "a value is not the end";
    request.send(Completion<SourceFailure>::failure(SourceFailure::offline));
    EXPECT_EQ(bag.size(), 1u) << "the ended request left; the lasting subscription stays";
    taps.send(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"answer 3", "failed", "tap 1"}));

    // Ended while subscribing: never kept.
    sinkOnce(Just(5), bag, [&](int v) { seen.push_back("at once " + std::to_string(v)); });
    EXPECT_EQ(bag.size(), 1u);
    EXPECT_EQ(seen.back(), "at once 5");
}

TEST(Cancellation, ABagThatGoesCancelsItsOneShotSubscriptionsBeforeTheyEnd) {
    PassthroughSubject<int, SourceFailure> request;
    int heard = 0;
    {
        SubscriptionBag bag;
        sinkOnce(request, bag, [&](Completion<SourceFailure>) { ++heard; }, [&](int) { ++heard; });
        // The move carries the live subscription along, so it ends with the new bag at the close
        // of the block and not with the old one.
        SubscriptionBag moved = std::move(bag);
        EXPECT_EQ(moved.size(), 1u);
    }
    request.send(1);
    request.send(Completion<SourceFailure>::finished());
    // Both closures count into heard, so 0 shows that cancelling through the bag reports neither a
    // value nor a completion.
    EXPECT_EQ(heard, 0);

    PassthroughSubject<int, SourceFailure> next;
    SubscriptionBag bag;
    sinkOnce(next, bag, [&](Completion<SourceFailure>) { ++heard; }, [&](int) { ++heard; });
    // Clearing cancels in the same way as destroying the bag does, while the bag itself stays
    // usable.
    bag.clear();
    EXPECT_TRUE(bag.empty());
    next.send(2);
    EXPECT_EQ(heard, 0);
}
