/*
 * Checks the operators that depend on time or on a scheduler. The fixture supplies a test
 * scheduler with two faces: operators receive scheduler, and the test moves time through clock.
 * Nothing scheduled runs until clock advances, so a test sends values, advances by a chosen amount
 * and compares what has arrived. The last test uses a real dispatch queue and a sender thread
 * instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/PublisherRecorder.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/dispatch/TestScheduler.h"
#include "platform/reactive/Reactive.h"

using namespace reactive;
using reactivetest::record;

namespace {
enum class TimeFailure { timedOut, offline };

class TimeOperators : public ::testing::Test {
protected:
    // Must be declared first: members are initialised in order, and the next two are taken from
    // it. Each test gets a fresh fixture and therefore its own clock.
    dispatch::TestSchedulerPair pair = dispatch::makeTestScheduler();
    std::shared_ptr<dispatch::TestScheduler> clock = pair.scheduler;
    dispatch::AnyScheduler scheduler = pair.any;
};
}  // namespace

TEST_F(TimeOperators, ReceiveOnDeliversOnlyWhenTheSchedulerRunsAndNotAfterCancel) {
    PassthroughSubject<int> subject;
    auto r = record(subject.receiveOn(scheduler));
    subject.send(1);
    subject.send(finished);
    EXPECT_TRUE(r.values().empty());
    // Without an argument no time passes; the call runs what is already due.
    clock->advance();
    EXPECT_EQ(r.values(), std::vector<int>{1});
    EXPECT_TRUE(r.finished());

    PassthroughSubject<int> other;
    auto cancelled = record(other.receiveOn(scheduler));
    other.send(1);
    // The 1 is already waiting on the scheduler, and the cancel must still keep it from being
    // delivered.
    cancelled.cancel();
    clock->advance();
    EXPECT_TRUE(cancelled.values().empty());
}

TEST_F(TimeOperators, SubscribeOnSubscribesOnTheScheduler) {
    int runs = 0;
    auto r = record(Deferred([&] {
                        ++runs;
                        return Just(1);
                    }).subscribeOn(scheduler));
    // Subscribing alone has not run the factory: the subscription itself waits on the scheduler.
    EXPECT_EQ(runs, 0);
    clock->advance();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(r.values(), std::vector<int>{1});
}

TEST_F(TimeOperators, DebounceLetsAValuePassOnlyAfterAQuietPeriod) {
    PassthroughSubject<std::string> typed;
    auto r = record(typed.debounce(0.5, scheduler));
    typed.send("a");
    clock->advance(0.3);
    typed.send("ab");
    clock->advance(0.3);
    EXPECT_TRUE(r.values().empty());  // "a" was replaced before its quiet period ended
    // The time is now 0.8. The value ab came at 0.3, so its quiet period of 0.5 ends exactly here.
    clock->advance(0.2);
    EXPECT_EQ(r.values(), std::vector<std::string>{"ab"});
    typed.send("abc");
    typed.send(finished);  // the pending value is sent before the finish
    clock->advance();
    EXPECT_EQ(r.values(), (std::vector<std::string>{"ab", "abc"}));
    EXPECT_TRUE(r.finished());
}

TEST_F(TimeOperators, ThrottleSendsTheFirstAtOnceThenOnePerInterval) {
    struct Case {
        bool latest;
        std::vector<int> expected;
    };
    // Both cases run the same steps. Value 1 passes at 0, then 2 and 3 come at 0.2 and 4 at 0.4.
    // When the interval ends at 1.0, latest sends 4 and the other case sends 2, the first of the
    // window.
    for (const auto& c : {Case{true, {1, 4, 5}}, Case{false, {1, 2, 5}}}) {
        PassthroughSubject<int> taps;
        auto r = record(taps.throttle(1, scheduler, c.latest));
        taps.send(1);
        clock->advance();
        EXPECT_EQ(r.values(), std::vector<int>{1});
        clock->advance(0.2);
        taps.send(2);
        taps.send(3);
        clock->advance(0.2);
        taps.send(4);
        clock->advance(0.6);  // the interval since 1 ends: one value of the window
        EXPECT_EQ(r.values().size(), 2u);
        clock->advance(1.5);
        // The time is 2.5 and the last value went out at 1.0, so more than one interval has
        // passed.
        taps.send(5);  // quiet for longer than the interval: passes at once
        clock->advance();
        EXPECT_EQ(r.values(), c.expected) << "latest " << c.latest;
    }
}

TEST_F(TimeOperators, DelayShiftsValuesAndCompletion) {
    PassthroughSubject<int> subject;
    auto r = record(subject.delay(2, scheduler));
    subject.send(1);
    clock->advance(1);
    subject.send(2);
    subject.send(finished);
    // The time is 2: the value 1, sent at 0, is due, while 2 and the finish were sent at 1 and are
    // due at 3.
    clock->advance(1);
    EXPECT_EQ(r.values(), std::vector<int>{1});
    EXPECT_FALSE(r.completion());
    clock->advance(1);
    EXPECT_EQ(r.values(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(r.finished());
}

TEST_F(TimeOperators, TimeoutEndsAQuietStreamAndCancelsItsSource) {
    PassthroughSubject<int, TimeFailure> subject;
    int cancels = 0;
    auto source = subject.handleEvents({.receiveCancel = [&] { ++cancels; }});
    auto r = record(source.timeout(1, scheduler, [] { return TimeFailure::timedOut; }));
    clock->advance(0.9);
    subject.send(1);  // each value restarts the wait
    clock->advance(0.9);
    EXPECT_FALSE(r.completion());
    // The value at 0.9 moved the deadline from 1.0 to 1.9. Nothing had ended at 1.8, and this step
    // reaches 1.9.
    clock->advance(0.1);
    EXPECT_EQ(r.values(), std::vector<int>{1});
    EXPECT_EQ(r.failure(), TimeFailure::timedOut);
    EXPECT_EQ(cancels, 1);

    PassthroughSubject<int, TimeFailure> quiet;
    // Without a failure closure, a timeout ends the stream with a normal finish. The wait starts
    // at subscription, so no value is needed first.
    auto finishing = record(quiet.timeout(1, scheduler));
    clock->advance(1);
    EXPECT_TRUE(finishing.finished());

    PassthroughSubject<int, TimeFailure> prompt;
    auto done = record(prompt.timeout(1, scheduler, [] { return TimeFailure::timedOut; }));
    prompt.send(finished);
    // Well past the deadline: the finish has ended the wait, so no timeout failure replaces it.
    clock->advance(5);
    EXPECT_TRUE(done.finished());
}

TEST_F(TimeOperators, TimerTicksUntilCancelled) {
    auto r = record(timerPublisher(30, scheduler));
    clock->advance(95);
    EXPECT_EQ(r.values(), (std::vector<dispatch::TimeInterval>{30, 60, 90}));
    r.cancel();
    // This passes 120 and 150, where two more ticks would have come without the cancel.
    clock->advance(60);
    EXPECT_EQ(r.values().size(), 3u);
}

TEST(ReceiveOnQueue, DeliversEverythingInOrderOnTheQueuesThread) {
    dispatch::DispatchQueue queue("com.kestrova.tests.reactive");
    PassthroughSubject<int> subject;
    // Atomic because it is written on the queue's thread and read on the test's thread.
    std::atomic<bool> offQueue{false};
    std::thread sender;
    // The sender starts once the subscription exists, so nothing is sent before it.
    auto received = subject
                        .handleEvents({.receiveSubscription =
                                           [&] {
                                               sender = std::thread([subject] {
                                                   for (int i = 0; i < 500; ++i) subject.send(i);
                                                   subject.send(finished);
                                               });
                                           }})
                        .receiveOn(dispatch::queueScheduler(queue))
                        .handleEvents({.receiveOutput = [&](const int&) {
                            // This hook sits below receiveOn, so it runs where values are
                            // delivered and not on the sender's thread.
                            if (!queue.isCurrent()) offQueue = true;
                        }});
    auto recording = received.awaitCompletion(10);
    // awaitCompletion subscribes, which is what starts the sender. The join comes before the
    // assertions so that a failing one cannot leave a joinable thread behind.
    sender.join();
    ASSERT_TRUE(recording);
    EXPECT_FALSE(offQueue);
    ASSERT_EQ(recording->values.size(), 500u);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(recording->values[i], i);
}
