/*
 * Checks four schedulers that share one way of scheduling work but differ in what makes it run.
 * The test scheduler waits for its own clock to be driven, the immediate one runs work inside the
 * scheduling call, the main one follows the main queue's clock, and the queue one hands work to a
 * real dispatch queue. Repeating work comes back with a cancellable, which is how a caller ends
 * it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dispatch/ImmediateScheduler.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/dispatch/TestScheduler.h"

using namespace dispatch;
using namespace std::chrono_literals;

namespace {

using Log = std::vector<std::pair<std::string, double>>;

TEST(TestSchedulerTest, DebounceLikeSequenceRunsOnlyWhatFallsInsideEachAdvance) {
    // Both handles share one clock: the first drives it, the second schedules and reads it.
    auto [scheduler, any] = makeTestScheduler();
    Log ran;
    auto record = [&, s = scheduler](std::string name) {
        return [&ran, s, name] { ran.emplace_back(name, s->now()); };
    };
    // Due at 0.3, so the advance to 0.2 leaves it waiting. The later steps of 0.1 reach 0.3, where
    // it runs, then 0.4, where nothing is due, then 0.5 for the second item.
    any.scheduleAfter(0.3, record("first"));
    scheduler->advance(0.2);
    EXPECT_TRUE(ran.empty());
    any.scheduleAfter(0.3, record("second"));  // due at 0.5
    scheduler->advance(0.1);
    EXPECT_EQ(ran, (Log{{"first", 0.3}}));
    scheduler->advance(0.1);
    EXPECT_EQ(ran.size(), 1u);
    scheduler->advance(0.1);
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1].first, "second");
    // Sums of tenths in floating point can miss 0.5 by a rounding error, hence the tolerance.
    EXPECT_NEAR(ran[1].second, 0.5, 1e-9);
    EXPECT_NEAR(any.now(), 0.5, 1e-9);
}

TEST(TestSchedulerTest, RunsInTimeOrderThenFifoIncludingWorkScheduledByWork) {
    TestScheduler scheduler(100);
    std::vector<std::string> order;
    scheduler.scheduleAfter(2, [&] { order.push_back("at2"); });
    scheduler.scheduleAfter(1, [&] {
        order.push_back("at1-a");
        scheduler.schedule([&] { order.push_back("at1-child"); });
        scheduler.scheduleAfter(0.5, [&] { order.push_back("at1.5-child"); });
    });
    scheduler.scheduleAfter(1, [&] { order.push_back("at1-b"); });
    scheduler.schedule([&] { order.push_back("now"); });
    EXPECT_TRUE(order.empty());  // nothing runs before the clock is driven

    // Without an argument the clock stays at 100 and only work already due runs.
    EXPECT_EQ(scheduler.advance(), 1u);
    EXPECT_EQ(order, std::vector<std::string>{"now"});
    // Takes the clock from 100 to 105. At 101 at1-a runs and schedules its child, which lines up
    // behind at1-b because that was queued earlier for the same time. The other child follows at
    // 101.5 and at2 at 102.
    scheduler.advance(5);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "at1-a", "at1-b", "at1-child", "at1.5-child", "at2"}));
    EXPECT_DOUBLE_EQ(scheduler.now(), 105);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(TestSchedulerTest, RepeatingScheduleFiresEveryIntervalUntilCancelled) {
    TestScheduler scheduler;
    std::vector<double> times;
    // The first fire comes after 1 and the others 2 apart, so advancing to 5 gives 1, 3 and 5, the
    // last one exactly on the target.
    auto repeat = scheduler.scheduleRepeating(1, 2, [&] { times.push_back(scheduler.now()); });
    scheduler.advance(5);
    EXPECT_EQ(times, (std::vector<double>{1, 3, 5}));
    repeat->cancel();
    // A second cancel has to do nothing.
    repeat->cancel();
    scheduler.advance(10);
    EXPECT_EQ(times.size(), 3u);
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // Cancelled from inside its own action.
    int fires = 0;
    std::shared_ptr<ScheduledCancellable> self;
    // The action reads self, which is assigned only once this call returns. That works even with a
    // first delay of 0 because nothing runs before advance. It fires at 0 and at 1, then cancels
    // itself.
    self = scheduler.scheduleRepeating(0, 1, [&] {
        if (++fires == 2) self->cancel();
    });
    scheduler.advance(10);
    EXPECT_EQ(fires, 2);
}

TEST(TestSchedulerTest, RunDrainsFutureWorkAndRefusesEndlessRepeats) {
    TestScheduler scheduler;
    int ran = 0;
    scheduler.scheduleAfter(60, [&] { ++ran; });
    scheduler.scheduleAfter(30, [&] { scheduler.scheduleAfter(45, [&] { ++ran; }); });
    // Three blocks run but only two count. The one at 30 schedules another for 75, the one at 60
    // runs in between, and the clock stops at the last item's time.
    EXPECT_EQ(scheduler.run(), 3u);
    EXPECT_EQ(ran, 2);
    EXPECT_DOUBLE_EQ(scheduler.now(), 75);

    auto repeat = scheduler.scheduleRepeating(1, 1, [] {});
    // A repeat always leaves another item behind, so the queue can't drain and run throws instead
    // of looping forever.
    EXPECT_THROW(scheduler.run(50), std::logic_error);
    repeat->cancel();
}

TEST(ImmediateSchedulerTest, RunsEverythingAtOnceOnTheCallingThread) {
    auto scheduler = immediateScheduler();
    EXPECT_EQ(scheduler, immediateScheduler());
    std::vector<int> order;
    scheduler.schedule([&] { order.push_back(1); });
    scheduler.scheduleAfter(30, [&] { order.push_back(2); });
    auto cancellable = scheduler.scheduleRepeating(1, 1, [&] { order.push_back(3); });
    // Pushed after the three calls, so its last place shows that each block ran inside its own
    // call. The delay of 30 is ignored and the repeating action runs just once.
    order.push_back(4);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    ASSERT_NE(cancellable, nullptr);
    cancellable->cancel();
}

// The main queue is shared by the whole process, so it is emptied before and after each test to
// keep leftover work from reaching the next one.
class MainSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::useVirtualClock();
        MainQueue::reset();
    }
    void TearDown() override { MainQueue::reset(); }
};

TEST_F(MainSchedulerTest, FollowsTheMainQueuesVirtualClock) {
    auto scheduler = mainScheduler();
    EXPECT_EQ(scheduler, mainScheduler());
    std::vector<std::string> order;
    scheduler.scheduleAfter(30, [&] { order.push_back("flush"); });
    scheduler.schedule([&] { order.push_back("now"); });
    // With a first delay of 0 the poll is due at once, behind the block posted before it.
    // Advancing by 60 then runs flush at 30 and the poll again at 60. After the cancel, a further
    // 600 brings nothing.
    auto poll = scheduler.scheduleRepeating(0, 60, [&] { order.push_back("poll"); });

    MainQueue::runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"now", "poll"}));
    MainQueue::advance(60);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "poll", "flush", "poll"}));
    EXPECT_DOUBLE_EQ(scheduler.now(), MainQueue::now());
    poll->cancel();
    MainQueue::advance(600);
    EXPECT_EQ(order.size(), 4u);
    EXPECT_EQ(MainQueue::pendingCount(), 0u);
}

TEST(QueueSchedulerTest, RunsWorkOnItsQueue) {
    DispatchQueue queue("com.kestrova.test.scheduler");
    auto scheduler = queueScheduler(queue);
    std::promise<bool> onQueue;
    // This waits in real time on another queue, so it may set the value before get_future is
    // called. That is fine, as the promise owns its shared state from construction.
    scheduler.scheduleAfter(0.001, [&] { onQueue.set_value(queue.isCurrent()); });
    auto result = onQueue.get_future();
    ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(result.get());
}

}  // namespace
