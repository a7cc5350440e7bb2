/*
 * Checks the life of a dispatch timer: it is made suspended, needs both a schedule and a resume to
 * fire, and stops on suspend, on cancel or when its last reference goes. All but the last test use
 * the main queue with a virtual clock, so firings happen as the test advances time and can be
 * counted exactly. The last one uses a real queue and waits on a promise.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "platform/dispatch/DispatchSourceTimer.h"
#include "platform/dispatch/MainQueue.h"

using namespace dispatch;
using namespace std::chrono_literals;

namespace {

// The reset after each test matters as well as the one before it, because the handlers capture the
// test's locals by reference.
class DispatchSourceTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainQueue::useVirtualClock();
        MainQueue::reset();
    }
    void TearDown() override { MainQueue::reset(); }
};

TEST_F(DispatchSourceTimerTest, StartsSuspendedAndRepeatedResumeOrSuspendIsHarmless) {
    int fires = 0;
    auto timer = DispatchSourceTimer::make(DispatchQueue::main());
    timer->setEventHandler([&] { ++fires; });
    timer->schedule(2, 3);
    // Deadlines count from schedule, not from resume: one second passes while suspended, and one
    // more after resuming reaches the firing at 2.
    MainQueue::advance(1);
    EXPECT_EQ(fires, 0);
    EXPECT_TRUE(timer->isSuspended());

    timer->resume();
    timer->resume();  // must not arm a second chain of firings
    MainQueue::advance(1);
    EXPECT_EQ(fires, 1);  // at 2
    MainQueue::advance(6);
    EXPECT_EQ(fires, 3);  // at 5 and 8

    timer->suspend();
    timer->suspend();
    // Moves the clock from 8 to 38, past the deadlines from 11 on. They are not made up one by
    // one: resuming gives a single firing.
    MainQueue::advance(30);
    EXPECT_EQ(fires, 3);

    timer->resume();  // the missed deadline fires once, then the rhythm continues
    MainQueue::runUntilIdle();
    EXPECT_EQ(fires, 4);
    MainQueue::advance(3);
    EXPECT_EQ(fires, 5);
}

TEST_F(DispatchSourceTimerTest, CancelIsFinalAndRunsTheCancelHandlerOnce) {
    int fires = 0;
    int cancels = 0;
    auto timer = DispatchSourceTimer::make(DispatchQueue::main());
    timer->setEventHandler([&] { ++fires; });
    timer->setCancelHandler([&] { ++cancels; });
    timer->schedule(1, 1);
    timer->resume();
    MainQueue::advance(2);
    EXPECT_EQ(fires, 2);

    timer->cancel();
    timer->cancel();
    timer->resume();
    timer->suspend();
    // Even a schedule that is due at once cannot revive a cancelled timer.
    timer->schedule(0, 1);
    MainQueue::advance(10);
    EXPECT_EQ(fires, 2);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(timer->isCancelled());
}

TEST_F(DispatchSourceTimerTest, OneShotFiresOnceAndReschedulingReplacesTheSchedule) {
    int fires = 0;
    auto timer = DispatchSourceTimer::make(DispatchQueue::main());
    timer->setEventHandler([&] { ++fires; });
    timer->schedule(5);
    timer->resume();
    timer->schedule(1);  // replaces the 5-second schedule
    // Long enough for both schedules to come due, so a surviving old one would show as a second
    // firing.
    MainQueue::advance(10);
    EXPECT_EQ(fires, 1);
}

TEST_F(DispatchSourceTimerTest, DroppingTheLastReferenceStopsIt) {
    int fires = 0;
    auto timer = DispatchSourceTimer::make(DispatchQueue::main());
    timer->setEventHandler([&] { ++fires; });
    timer->schedule(1, 1);
    timer->resume();
    MainQueue::advance(1);
    timer.reset();
    MainQueue::advance(5);
    EXPECT_EQ(fires, 1);
}

TEST_F(DispatchSourceTimerTest, FiresOnItsQueueAndCanCancelItselfFromTheHandler) {
    DispatchQueue queue("com.kestrova.test.timer");
    auto timer = DispatchSourceTimer::make(queue);
    auto done = std::make_shared<std::promise<int>>();
    int fires = 0;  // only touched on the queue
    bool alwaysOnQueue = true;
    // A strong pointer here would make the timer own itself through its handler, and it would
    // never be freed.
    timer->setEventHandler([&, weak = std::weak_ptr<DispatchSourceTimer>(timer)] {
        alwaysOnQueue = alwaysOnQueue && queue.isCurrent();
        if (++fires == 3) {
            if (auto self = weak.lock()) self->cancel();
        }
    });
    // Reports the count at cancellation, so the expected 3 also shows that no firing slipped in
    // between.
    timer->setCancelHandler([&, done] { done->set_value(fires); });
    timer->schedule(0, 0.005);
    timer->resume();
    auto result = done->get_future();
    ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(result.get(), 3);
    EXPECT_TRUE(queue.sync([&] { return alwaysOnQueue; }));
}

}  // namespace
