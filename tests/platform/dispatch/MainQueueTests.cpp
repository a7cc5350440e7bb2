/*
 * Exercises the main queue and its timers with time under the test's control. Work posted to the
 * queue waits until a test pumps it, and delayed work becomes due only when the test advances the
 * virtual clock, so order and fire times can be compared exactly. The thread running the test is
 * the one that pumps, which lets queued blocks and assertions share plain locals. Where a second
 * thread takes part, the test pumps with a real time limit so that a lost item fails the test
 * instead of hanging it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchWorkItem.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Timer.h"
#include "tests/support/VirtualMainQueue.h"

using namespace dispatch;

namespace {

class MainQueueTest : public ::testing::Test {
protected:
    // Present for its lifetime alone, since the test bodies don't name it. GoogleTest builds a new
    // fixture for each test, so every body starts on the virtual clock, which reads 0.
    VirtualMainQueue mainQueue;
};

TEST_F(MainQueueTest, RunUntilIdleRunsInPostingOrderIncludingWorkPostedByWork) {
    std::vector<std::string> order;
    auto main = DispatchQueue::main();
    main.async([&] {
        order.push_back("a");
        main.async([&] { order.push_back("a-child"); });
    });
    main.async([&] { order.push_back("b"); });
    main.asyncAfter(0.5, [&] { order.push_back("later"); });

    EXPECT_TRUE(order.empty());  // nothing runs until the queue is pumped
    // The three are a, b and a-child. The child is posted while a runs, so it lines up behind b.
    // The item due at 0.5 stays pending because draining the queue doesn't move the clock.
    EXPECT_EQ(MainQueue::runUntilIdle(), 3u);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a-child"}));
    EXPECT_EQ(MainQueue::pendingCount(), 1u);
}

TEST_F(MainQueueTest, AdvanceRunsDelayedWorkInDeadlineOrderWithTheClockAtEachDeadline) {
    auto main = DispatchQueue::main();
    std::vector<std::pair<std::string, double>> ran;
    // The name is copied into the block because record's parameter is gone by the time the block
    // runs. The clock is read inside the block, so the log holds the time of running, not of
    // posting.
    auto record = [&](std::string name) { return [&ran, name] { ran.emplace_back(name, MainQueue::now()); }; };
    main.asyncAfter(5, record("five"));
    main.asyncAfter(1, record("one"));
    main.asyncAfter(3, record("three-first"));
    main.asyncAfter(3, record("three-second"));
    // This item is due at 1, inside the first advance. The clock has to stand at 1 while it runs:
    // had it jumped straight to 2, the nested item would land at 3 and miss that advance.
    main.asyncAfter(1, [&] {
        // Relative to the item's own time, so it lands at 2.
        main.asyncAfter(1, record("two-from-one"));
    });

    // An item due exactly at the target still runs, as two-from-one at 2 shows.
    MainQueue::advance(2);
    EXPECT_DOUBLE_EQ(MainQueue::now(), 2);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0], std::make_pair(std::string("one"), 1.0));
    EXPECT_EQ(ran[1], std::make_pair(std::string("two-from-one"), 2.0));

    // From 2 the clock goes to 12 and rests there, not at the last item's 5. The two items due at
    // 3 keep their posting order.
    MainQueue::advance(10);
    EXPECT_DOUBLE_EQ(MainQueue::now(), 12);
    ASSERT_EQ(ran.size(), 5u);
    EXPECT_EQ(ran[2], std::make_pair(std::string("three-first"), 3.0));
    EXPECT_EQ(ran[3], std::make_pair(std::string("three-second"), 3.0));
    EXPECT_EQ(ran[4], std::make_pair(std::string("five"), 5.0));
}

// A moment taken on one clock (a try's departure, the end of a window) still compares with now()
// on the other: the time goes on from where it was.
TEST_F(MainQueueTest, SwitchingClocksKeepsTheRemainingDelay) {
    int ran = 0;
    MainQueue::advance(40);
    const auto taken = MainQueue::now();
    DispatchQueue::main().asyncAfter(100, [&] { ++ran; });
    // The item is due at 40 + 100 = 140, and that moment has to survive both switches of clock.
    MainQueue::useRealClock();
    EXPECT_GE(MainQueue::now(), taken);
    EXPECT_LT(MainQueue::now(), taken + 30) << "the real clock did not go on from the virtual one";
    EXPECT_THROW(MainQueue::advance(1), std::logic_error);
    // The real clock has only just passed 40, so the item due at 140 isn't ready.
    EXPECT_EQ(MainQueue::runUntilIdle(), 0u);
    MainQueue::useVirtualClock();
    EXPECT_LT(MainQueue::now(), taken + 30);
    // This reaches 139 plus whatever real time the test spent between the switches. The next step
    // of 1.5 passes 140 in any case.
    MainQueue::advance(99);
    EXPECT_EQ(ran, 0);
    MainQueue::advance(1.5);
    EXPECT_EQ(ran, 1);
}

// The counters are plain variables because just the blocks change them, and runUntil runs those on
// this thread. The poster thread only posts. The limit of 10 seconds turns a lost item into a
// failure.
TEST_F(MainQueueTest, RunUntilPumpsWorkPostedFromAnotherThreadOnTheCallingThread) {
    int delivered = 0;
    bool allOnMain = true;
    const auto caller = std::this_thread::get_id();
    std::thread poster([&] {
        EXPECT_FALSE(isMainThread());
        for (int i = 0; i < 200; ++i) {
            DispatchQueue::main().async([&] {
                allOnMain = allOnMain && std::this_thread::get_id() == caller && DispatchQueue::isMain();
                ++delivered;
            });
        }
    });
    EXPECT_TRUE(MainQueue::runUntil([&] { return delivered == 200; }, 10));
    poster.join();
    EXPECT_TRUE(allOnMain);
}

TEST_F(MainQueueTest, RunUntilGivesUpAtTheDeadline) {
    DispatchQueue::main().asyncAfter(1, [] { FAIL() << "virtual time must not move by itself"; });
    // The predicate never holds, so the wait has to end by its own limit of 0.05 while the item
    // due at 1 stays queued.
    EXPECT_FALSE(MainQueue::runUntil([] { return false; }, 0.05));
}

TEST_F(MainQueueTest, SyncFromAnotherThreadReturnsTheValueOnceMainRunsIt) {
    int answer = 0;  // only touched on main
    std::thread worker([&] {
        // This blocks the worker until the test thread pumps, so joining the worker before
        // runUntil would leave both waiting for each other.
        const int value = DispatchQueue::main().sync([] { return 42; });
        // The value goes in as a copy because the worker's local may be gone when the block runs.
        // Posting the write keeps every access to answer on the pumping thread.
        DispatchQueue::main().async([&answer, value] { answer = value; });
    });
    EXPECT_TRUE(MainQueue::runUntil([&] { return answer == 42; }, 10));
    worker.join();
}

TEST_F(MainQueueTest, SyncOnMainFromMainIsReportedInsteadOfDeadlocking) {
    // The block could run only on the thread that would be waiting for it, so the call throws at
    // once.
    EXPECT_THROW(DispatchQueue::main().sync([] {}), std::logic_error);
}

TEST_F(MainQueueTest, OnlyOneThreadPumpsAtATime) {
    bool otherThreadRefused = false;
    DispatchQueue::main().async([&] {
        std::thread other([&] {
            try {
                MainQueue::runUntilIdle();
            } catch (const std::logic_error&) {
                otherThreadRefused = true;
            }
        });
        // Joining inside the item makes the other thread try while the outer pump is still active.
        // It also makes the flag's write visible to this thread without an atomic.
        other.join();
        // The running item has already left the queue, so the nested pump finds nothing to run.
        EXPECT_EQ(MainQueue::runUntilIdle(), 0u);  // nested pumping on the pumping thread is fine
    });
    MainQueue::runUntilIdle();
    EXPECT_TRUE(otherThreadRefused);
}

TEST_F(MainQueueTest, StopEndsRunAfterTheCurrentItem) {
    std::vector<int> order;
    auto main = DispatchQueue::main();
    main.async([&] { order.push_back(1); });
    main.async([] { MainQueue::stop(); });
    main.async([&] { order.push_back(2); });
    // The second item asks for the stop, so run returns before the third, which stays pending.
    MainQueue::run();
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_EQ(MainQueue::pendingCount(), 1u);
}

TEST_F(MainQueueTest, CancelledWorkItemDoesNotRun) {
    int ran = 0;
    auto first = DispatchWorkItem::make([&] { ran += 1; });
    // Both items share one deadline, so only the cancel tells them apart. The sum shows which ran:
    // 10 means the second alone, 11 would mean both.
    auto second = DispatchWorkItem::make([&] { ran += 10; });
    DispatchQueue::main().asyncAfter(1, first);
    DispatchQueue::main().asyncAfter(1, second);
    first->cancel();
    MainQueue::advance(1);
    EXPECT_EQ(ran, 10);
    EXPECT_TRUE(first->isCancelled());
}

TEST_F(MainQueueTest, RepeatingTimerFiresEveryIntervalUntilInvalidatedEvenWhenUnreferenced) {
    int fires = 0;
    std::vector<double> times;
    // The returned timer is dropped on purpose. Advancing to 5 gives fires at 2 and 4. The next
    // advance, to 25, leaves room for many more, but the third fire at 6 invalidates the timer
    // from inside its own callback.
    Timer::scheduledTimer(2, true, [&](Timer& timer) {
        times.push_back(MainQueue::now());
        if (++fires == 3) timer.invalidate();
    });  // the run loop keeps it alive
    MainQueue::advance(5);
    EXPECT_EQ(times, (std::vector<double>{2, 4}));
    MainQueue::advance(20);
    EXPECT_EQ(fires, 3);
    EXPECT_EQ(MainQueue::pendingCount(), 0u);  // an invalid timer leaves the run loop
}

TEST_F(MainQueueTest, NonRepeatingTimerFiresOnceAndInvalidateStopsAPendingOne) {
    int once = 0;
    int never = 0;
    auto single = Timer::scheduledTimer(1, false, [&](Timer&) { ++once; });
    auto stopped = Timer::scheduledTimer(1, true, [&](Timer&) { ++never; });
    // Invalidated before the clock moves, so not one of the fires due by 10 takes place. The
    // single timer turns invalid by itself after its one fire.
    stopped->invalidate();
    MainQueue::advance(10);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(single->isValid());
    EXPECT_EQ(never, 0);
}

}  // namespace
