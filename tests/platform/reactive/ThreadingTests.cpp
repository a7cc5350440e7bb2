/*
 * Runs publishers under real threads to check that callbacks are serialised, that cancel does not
 * wait for a running callback, and that joining or connecting is atomic with sending. Senders run
 * on their own threads and deliver into a sink, which records into plain variables or atomics that
 * the test thread checks after joining. Promises and bounded waits fix the order of events where a
 * test depends on it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/reactive/Reactive.h"

using namespace reactive;
using namespace std::chrono_literals;

namespace {
// Flags a callback entered while another was still running.
struct OverlapProbe {
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    void enter() {
        // fetch_add returns the count before the increment: 0 for a callback that is alone, 1 or
        // more when another is still inside. The flag is never cleared, so one overlap is enough
        // to fail the test.
        if (inside.fetch_add(1) != 0) overlapped = true;
    }
    void leave() { inside.fetch_sub(1); }
};
}  // namespace

TEST(Threading, ConcurrentSendersLoseNothingAndCallsNeverOverlap) {
    constexpr int senders = 4;
    constexpr int perSender = 2000;
    PassthroughSubject<int> subject;
    OverlapProbe probe;
    std::vector<int> seen;  // written only from the serialised callback
    AnyCancellable c = subject.map([](int v) { return v; }).sink([&](int v) {
        probe.enter();
        seen.push_back(v);
        probe.leave();
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < senders; ++t) {
        threads.emplace_back([&subject, t] {
            for (int i = 0; i < perSender; ++i) subject.send(t * perSender + i);
        });
    }
    // The join makes the writes to seen visible here before it is read.
    for (auto& th : threads) th.join();

    EXPECT_FALSE(probe.overlapped);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(senders * perSender));
    // Each sender's values arrive in the order it sent them.
    std::vector<int> last(senders, -1);
    for (int v : seen) {
        // Senders use separate ranges, so division recovers the sender: 4500 / 2000 is 2, that
        // sender's value number 500. The start of -1 lets the very first value, 0, pass the check.
        int t = v / perSender;
        EXPECT_LT(last[t], v);
        last[t] = v;
    }
}

TEST(Threading, MergeOfSourcesOnDifferentThreadsSerialisesDelivery) {
    PassthroughSubject<int> a;
    PassthroughSubject<int> b;
    OverlapProbe probe;
    // A plain int on purpose of the check: overlapping callbacks could lose increments and leave
    // the total below 6000.
    int count = 0;
    AnyCancellable c = a.merge(b).sink([&](int) {
        probe.enter();
        ++count;
        probe.leave();
    });
    std::thread ta([&] {
        for (int i = 0; i < 3000; ++i) a.send(i);
    });
    std::thread tb([&] {
        for (int i = 0; i < 3000; ++i) b.send(i);
    });
    ta.join();
    tb.join();
    EXPECT_FALSE(probe.overlapped);
    EXPECT_EQ(count, 6000);
}

TEST(Threading, CancelFromAnotherThreadWhileAValueIsInFlightReturnsAndStopsDelivery) {
    PassthroughSubject<int> subject;
    std::promise<void> entered;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> cancelReturned{false};
    std::atomic<int> enteredAfterCancel{0};
    std::atomic<int> received{0};
    AnyCancellable c = subject.map([](int v) { return v; }).sink([&](int v) {
        if (cancelReturned) ++enteredAfterCancel;
        ++received;
        // The callback runs on the sender's thread, so waiting here also holds up the sender: no
        // later value is sent until release is set.
        if (v == 100) {
            entered.set_value();
            // Hold this delivery until the other thread's cancel() has returned.
            ASSERT_EQ(released.wait_for(10s), std::future_status::ready);
        }
    });
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        for (int i = 0; !stop; ++i) subject.send(i);
    });
    ASSERT_EQ(entered.get_future().wait_for(10s), std::future_status::ready);
    c.cancel();  // must not wait for the callback that is running
    // Set before the release, so a callback that started after the held one would see true and be
    // counted.
    cancelReturned = true;
    release.set_value();
    stop = true;
    sender.join();
    EXPECT_EQ(enteredAfterCancel, 0);
    // Values 0 to 100 were delivered, the held one included, which makes 101.
    EXPECT_EQ(received, 101);
}

TEST(Threading, CancelRacingWithValuesAndCompletionIsSafe) {
    for (int round = 0; round < 200; ++round) {
        PassthroughSubject<int> subject;
        auto counter = std::make_shared<std::atomic<int>>(0);
        AnyCancellable c = subject.map([](int v) { return v * 2; })
                               .filter([](int) { return true; })
                               .sink([counter](int) { ++*counter; });
        std::thread sender([subject] {
            for (int i = 0; i < 50; ++i) subject.send(i);
            subject.send(finished);
        });
        // The lambda takes a copy of the handle, and cancelling through the copy ends the same
        // subscription.
        std::thread canceller([c] { c.cancel(); });
        sender.join();
        canceller.join();
        // The cancel can land before, between or after the 50 values, so only the upper bound is
        // fixed.
        EXPECT_LE(counter->load(), 50);
    }
}

TEST(Threading, FutureFulfilledOnAnotherThreadIsAwaitedWithADeadline) {
    std::thread worker;
    Future<int, Never> future([&worker](auto promise) {
        // The closure runs while the future is being built, so worker is already assigned when the
        // wait begins.
        worker = std::thread([promise] { promise(success(42)); });
    });
    auto result = future.awaitValue(10);
    // Joined before the assertion, because an early return with a joinable thread would end the
    // process.
    worker.join();
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value(), 42);
}

TEST(Threading, JoiningACurrentValueSubjectDuringSendsSeesEachValueOnceInOrder) {
    for (int round = 0; round < 20; ++round) {
        CurrentValueSubject<int> subject(0);
        std::thread sender([subject] {
            for (int i = 1; i <= 2000; ++i) subject.send(i);
        });
        std::vector<int> seen;
        AnyCancellable c = subject.sink([&](int v) { seen.push_back(v); });
        sender.join();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), 2000);
        // The subscriber may join anywhere in the run. If it first sees 700, then 701 and so on up
        // to 2000 must follow; a gap or a repeat breaks the +1 step. Joining after the last send
        // leaves a single 2000.
        for (std::size_t i = 1; i < seen.size(); ++i) ASSERT_EQ(seen[i], seen[i - 1] + 1) << "round " << round;
    }
}

TEST(Threading, SharedPublisherJoinedFromManyThreadsConnectsOnce) {
    std::atomic<int> connections{0};
    PassthroughSubject<int> source;
    auto shared = source.handleEvents({.receiveSubscription = [&] { ++connections; }}).shareReplay();
    // Sized up front so that the elements never move: each thread writes to its own one through a
    // reference.
    std::vector<AnyCancellable> subscriptions(8);
    std::vector<std::thread> threads;
    for (auto& s : subscriptions) {
        threads.emplace_back([&s, shared] { s = shared.sink([](int) {}); });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(connections, 1);
    auto last = shared.awaitValue(0.01);  // nothing sent yet
    EXPECT_TRUE(last.isTimedOut());
    source.send(3);
    // The eight handles keep the shared connection alive, so the 3 sent before this call is still
    // there to replay.
    EXPECT_EQ(shared.awaitValue(10).value(), 3);  // replayed to a newcomer
}
