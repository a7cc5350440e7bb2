/*
 * Checks that a dispatch group runs its notify block once each enter has been matched by a leave,
 * and that wait returns false on a timeout. Notifications go to the main queue under a virtual
 * clock, which the test drives itself with runUntil and runUntilIdle.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/MainQueue.h"

using namespace dispatch;

namespace {

TEST(DispatchGroupTest, NotifiesOnTheChosenQueueOnceEveryTaskHasLeft) {
    MainQueue::useVirtualClock();
    MainQueue::reset();
    DispatchGroup group;
    // Atomic because the concurrent queue may run several increments at once.
    std::atomic<int> done{0};
    bool notified = false;
    // Starts at a value the counter cannot reach, so a notify block that never ran is not mistaken
    // for an early one.
    int doneWhenNotified = -1;
    DispatchQueue workers("com.kestrova.test.group", DispatchQueue::Attributes::concurrent);
    group.enter();  // held open until every task is queued
    for (int i = 0; i < 20; ++i) group.async(workers, [&] { ++done; });
    group.notify(DispatchQueue::main(), [&] {
        notified = true;
        doneWhenNotified = done.load();
    });
    group.leave();
    EXPECT_TRUE(MainQueue::runUntil([&] { return notified; }, 10));
    EXPECT_EQ(doneWhenNotified, 20);
    EXPECT_TRUE(group.wait(0));

    bool immediate = false;  // an empty group notifies at once
    group.notify(DispatchQueue::main(), [&] { immediate = true; });
    MainQueue::runUntilIdle();
    EXPECT_TRUE(immediate);
}

TEST(DispatchGroupTest, WaitTimesOutWhileTasksArePendingAndLeaveWithoutEnterIsAnError) {
    DispatchGroup group;
    EXPECT_THROW(group.leave(), std::logic_error);
    group.enter();
    EXPECT_FALSE(group.wait(0.01));
    group.leave();
    EXPECT_TRUE(group.wait(0.01));
}

}  // namespace
