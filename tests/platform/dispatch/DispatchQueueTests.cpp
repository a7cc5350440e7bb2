/*
 * Exercises serial, concurrent and global queues on real threads: ordering, sync results and
 * exceptions, self-deadlock detection, delayed work, shutdown, and lending the caller's thread to
 * an idle queue. Work reports back through a promise, a mutex, a closing sync or the destruction
 * of the queue, and the plain variables it touches are read only after that point. The long waits
 * are upper bounds that turn a hang into a failure, not expectations about timing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"

using namespace dispatch;
using namespace std::chrono_literals;

namespace {

TEST(DispatchQueueTest, SerialQueueRunsInOrderAndSyncReturnsTheClosureValue) {
    DispatchQueue queue("com.kestrova.test.serial");
    EXPECT_EQ(queue.label(), "com.kestrova.test.serial");
    EXPECT_FALSE(queue.isConcurrent());

    std::vector<int> seen;  // only touched on the queue
    for (int i = 0; i < 500; ++i) queue.async([&seen, i] { seen.push_back(i); });
    // On a serial queue this block lines up behind the 500 before it, so it sees all their values.
    // It returns a copy made on the queue, which the test can then read without a lock.
    const auto copy = queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        return seen;
    });
    ASSERT_EQ(copy.size(), 500u);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(copy[i], i);
    EXPECT_FALSE(queue.isCurrent());

    int value = 7;
    // Without the explicit return type the lambda would return an int by value. Comparing
    // addresses shows that sync passes the reference through and does not copy.
    int& same = queue.sync([&]() -> int& { return value; });
    EXPECT_EQ(&same, &value);
}

TEST(DispatchQueueTest, SyncHandsTheClosureExceptionToTheCaller) {
    DispatchQueue queue("com.kestrova.test.throws");
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    EXPECT_EQ(queue.sync([] { return 1; }), 1);  // the queue still works
}

TEST(DispatchQueueTest, SyncOnTheSerialQueueYouAreRunningOnIsReported) {
    DispatchQueue queue("com.kestrova.test.self");
    try {
        // The inner sync would wait for a block that cannot start until the outer one ends, so it
        // has to throw instead of blocking. The message must carry the queue's label.
        queue.sync([&] { queue.sync([] {}); });
        FAIL() << "expected a logic_error";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("com.kestrova.test.self"), std::string::npos);
    }

    // Also from asynchronous work, and through a concurrent queue's inline sync.
    DispatchQueue concurrent("com.kestrova.test.inner", DispatchQueue::Attributes::concurrent);
    std::promise<bool> detected;
    queue.async([&] {
        try {
            // The innermost queue here is the concurrent one, but the thread still holds the
            // serial queue further out. Detection therefore has to consider every queue the thread
            // is running for, not just the latest.
            concurrent.sync([&] { queue.sync([] {}); });
            detected.set_value(false);
        } catch (const std::logic_error&) {
            detected.set_value(true);
        }
    });
    auto result = detected.get_future();
    // Checked before get(), which has no time limit and would hang the test if the block never
    // finished.
    ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(result.get());
}

TEST(DispatchQueueTest, ConcurrentQueueRunsWorkAtTheSameTime) {
    // Every block waits until all have started: only possible if they run simultaneously.
    constexpr int blocks = 6;
    DispatchQueue queue("com.kestrova.test.concurrent", QoS::utility, DispatchQueue::Attributes::concurrent);
    EXPECT_TRUE(queue.isConcurrent());
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    int metAll = 0;
    for (int i = 0; i < blocks; ++i) {
        queue.async([&] {
            std::unique_lock lock(mutex);
            ++started;
            changed.notify_all();
            // Waiting releases the mutex, which lets the other blocks in to count themselves. On a
            // serial queue the first block would give up with started at 1.
            if (changed.wait_for(lock, 10s, [&] { return started == blocks; })) ++metAll;
            // The test thread waits on the same condition variable for metAll, so it needs a
            // wake-up after that count changes too.
            changed.notify_all();
        });
    }
    std::unique_lock lock(mutex);
    // Allows longer than the blocks' own 10 seconds, so that blocks which never meet time out
    // first and no longer wait on these locals.
    ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return metAll == blocks; }));
}

TEST(DispatchQueueTest, DelayedWorkRunsInDeadlineOrderOnARealQueue) {
    DispatchQueue queue("com.kestrova.test.after");
    std::vector<std::string> order;
    std::promise<void> done;
    queue.async([&] { order.push_back("now"); });
    // Queued before "early" but due after it, so the expected order can only come from the
    // deadlines, not from the order of submission.
    queue.asyncAfter(0.08, [&] {
        order.push_back("late");
        done.set_value();
    });
    queue.asyncAfter(0.02, [&] { order.push_back("early"); });
    ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_EQ(queue.sync([&] { return order; }), (std::vector<std::string>{"now", "early", "late"}));
}

TEST(DispatchQueueTest, DestroyingAQueueDrainsDueWorkAndDropsDelayedWork) {
    int ran = 0;
    auto delayedCapture = std::make_shared<int>(0);
    std::weak_ptr<int> watch = delayedCapture;
    bool delayedRan = false;
    {
        DispatchQueue queue("com.kestrova.test.drain");
        std::promise<void> gate;
        auto opened = gate.get_future().share();
        // Parks the serial queue until the gate opens, so all 50 increments and the delayed block
        // are queued before any of them can run.
        queue.async([opened] { opened.wait(); });
        for (int i = 0; i < 50; ++i) queue.async([&ran] { ++ran; });
        // Moving the pointer in makes the queued closure its only owner, so watch expires exactly
        // when the closure is destroyed.
        queue.asyncAfter(1000, [&delayedRan, capture = std::move(delayedCapture)] { delayedRan = true; });
        gate.set_value();
    }
    // A plain int is enough because the queue's destruction waits for the due work to finish
    // before the scope ends.
    EXPECT_EQ(ran, 50);
    EXPECT_FALSE(delayedRan);
    EXPECT_TRUE(watch.expired());  // the dropped work released what it held
}

TEST(DispatchQueueTest, LastHandleReleasedByTheQueuesOwnWorkShutsItDownSafely) {
    auto ran = std::make_shared<std::promise<void>>();
    auto finished = ran->get_future();
    {
        DispatchQueue queue("com.kestrova.test.self-release");
        // The closure holds a copy of the handle, so the queue outlives the scope. Its shutdown
        // then starts on its own thread, where joining that thread would mean waiting for itself.
        // The promise is shared because the block may still be returning from set_value when the
        // test ends.
        queue.async([self = queue, ran] { ran->set_value(); });
    }  // the work now holds the only handle and drops it on the queue's own thread
    ASSERT_EQ(finished.wait_for(10s), std::future_status::ready);
}

TEST(DispatchQueueTest, GlobalQueuesAreSharedConcurrentQueuesPerQualityOfService) {
    EXPECT_EQ(DispatchQueue::global(), DispatchQueue::global(QoS::defaultQoS));
    EXPECT_FALSE(DispatchQueue::global(QoS::utility) == DispatchQueue::global(QoS::background));
    EXPECT_TRUE(DispatchQueue::global(QoS::userInitiated).isConcurrent());
    std::promise<bool> onGlobal;
    auto queue = DispatchQueue::global(QoS::utility);
    queue.async([&] { onGlobal.set_value(queue.isCurrent() && !DispatchQueue::isMain()); });
    auto result = onGlobal.get_future();
    ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(result.get());
}

}  // namespace

namespace {

TEST(DispatchQueueTest, RunIfIdleLendsTheCallersThreadOnlyToAnIdleSerialQueue) {
    DispatchQueue queue("com.kestrova.test.lend");
    const auto caller = std::this_thread::get_id();
    bool ranHere = false;
    // A true result means the block has already finished, on this thread, with the queue counted
    // as current.
    EXPECT_TRUE(queue.runIfIdle([&] { ranHere = queue.isCurrent() && std::this_thread::get_id() == caller; }));
    EXPECT_TRUE(ranHere);
    EXPECT_FALSE(queue.isCurrent());

    // Busy: work running on the queue's thread. Nothing runs inline; the queue stays serial.
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    queue.async([&entered, released] {
        entered.set_value();
        released.wait();
    });
    // Makes sure the block is really running; without this the queue might still look idle to the
    // next call.
    entered.get_future().wait();
    bool ranWhileBusy = false;
    EXPECT_FALSE(queue.runIfIdle([&] { ranWhileBusy = true; }));
    release.set_value();
    // Flushes the queue, so the next check also catches a refused block that was queued for later
    // instead of dropped.
    queue.sync([] {});
    EXPECT_FALSE(ranWhileBusy);

    // From the queue's own work: never inline (it would break the order).
    EXPECT_FALSE(queue.sync([&] { return queue.runIfIdle([] {}); }));

    // Work queued while the caller's thread holds the queue runs after it, on the queue. The
    // queue's thread may still be leaving the work sync() waited for: lent once it is idle.
    std::vector<int> order;  // touched only as the queue
    std::promise<bool> laterOnQueue;
    bool lent = false;
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         !lent && std::chrono::steady_clock::now() < deadline; std::this_thread::yield()) {
        lent = queue.runIfIdle([&] {
            // Queued before 1 is pushed, yet it must run second: the caller's thread holds the
            // serial queue until the lent block returns. The thread check shows that the queued
            // block is not run on the caller's thread as well.
            queue.async([&] {
                order.push_back(2);
                laterOnQueue.set_value(std::this_thread::get_id() != caller);
            });
            order.push_back(1);
        });
    }
    ASSERT_TRUE(lent);
    auto later = laterOnQueue.get_future();
    ASSERT_EQ(later.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(later.get());
    EXPECT_EQ(queue.sync([&] { return order; }), (std::vector<int>{1, 2}));

    DispatchQueue concurrent("com.kestrova.test.lend.concurrent", DispatchQueue::Attributes::concurrent);
    // Lending is refused for a concurrent queue and for the main queue, even when they have
    // nothing to do.
    EXPECT_FALSE(concurrent.runIfIdle([] {}));
    EXPECT_FALSE(DispatchQueue::main().runIfIdle([] {}));
}

}  // namespace
