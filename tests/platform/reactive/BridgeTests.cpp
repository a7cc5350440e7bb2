/*
 * Checks the ways out of a publisher into ordinary blocking code: awaitValue for the first value,
 * awaitCompletion for a recording of everything, and async for a std::future. Each has to tell a
 * value, a failure and a finish without a value apart, and the two await calls also give up at a
 * deadline.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/reactive/Reactive.h"

using namespace reactive;

namespace {
enum class BridgeFailure { denied };
}

TEST(Bridges, AwaitValueReportsValueFailureEmptyFinishAndDeadline) {
    // The first value settles the wait, so 4 is not reported.
    EXPECT_EQ((Sequence<int, BridgeFailure>({3, 4}).awaitValue(1).value()), 3);
    auto failed = Fail<int, BridgeFailure>(BridgeFailure::denied).awaitValue(1);
    EXPECT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.error(), BridgeFailure::denied);
    EXPECT_EQ(Empty<int>().awaitValue(1).kind(), (AwaitResult<int, Never>::Kind::finishedWithoutValue));

    PassthroughSubject<int> silent;
    EXPECT_TRUE(silent.awaitValue(0.05).isTimedOut());
}

TEST(Bridges, AwaitCompletionCollectsEverythingFromAnotherThread) {
    PassthroughSubject<int, BridgeFailure> subject;
    std::thread sender;
    auto recording = subject
                         .handleEvents({.receiveSubscription =
                                            [&] {
                                                // Starting the sender on subscription keeps it from
                                                // sending before anyone listens. The thread captures
                                                // a copy of the subject, and sends on the copy reach
                                                // the subscriber of the original.
                                                sender = std::thread([subject] {
                                                    subject.send(1);
                                                    subject.send(2);
                                                    subject.send(Completion<BridgeFailure>::failure(BridgeFailure::denied));
                                                });
                                            }})
                         .awaitCompletion(10);
    // Joined before any ASSERT can return early, because destroying a joinable std::thread
    // terminates the process.
    sender.join();
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->values, (std::vector<int>{1, 2}));
    EXPECT_EQ(recording->completion, Completion<BridgeFailure>::failure(BridgeFailure::denied));

    // Empty(false) never completes, so the deadline passes and no recording is returned.
    EXPECT_FALSE(Empty<int>(false).awaitCompletion(0.05));
}

TEST(Bridges, AsyncGivesTheFirstValueOrThrows) {
    EXPECT_EQ(Sequence<int>({1, 2}).async().get(), 1);
    EXPECT_THROW(Empty<int>().async().get(), FinishedWithoutValue);
    try {
        Fail<int, BridgeFailure>(BridgeFailure::denied).async().get();
        FAIL() << "expected a failure";
    } catch (const PublisherFailure<BridgeFailure>& e) {
        EXPECT_EQ(e.error, BridgeFailure::denied);
    }

    PassthroughSubject<int> later;
    auto future = later.async();
    // Sent before get() is called, so async must have subscribed already; the later 9 does not
    // replace the 8.
    later.send(8);
    later.send(9);
    EXPECT_EQ(future.get(), 8);
}
