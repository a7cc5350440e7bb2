#include <gtest/gtest.h>

#include <thread>

#include "platform/reactive/Reactive.h"

using namespace reactive;

namespace {
enum class Failure { denied };
}

TEST(Bridges, AwaitValueReportsValueFailureEmptyFinishAndDeadline) {
    EXPECT_EQ((Sequence<int, Failure>({3, 4}).awaitValue(1).value()), 3);
    auto failed = Fail<int, Failure>(Failure::denied).awaitValue(1);
    EXPECT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.error(), Failure::denied);
    EXPECT_EQ(Empty<int>().awaitValue(1).kind(), (AwaitResult<int, Never>::Kind::finishedWithoutValue));

    PassthroughSubject<int> silent;
    EXPECT_TRUE(silent.awaitValue(0.05).isTimedOut());
}

TEST(Bridges, AwaitCompletionCollectsEverythingFromAnotherThread) {
    PassthroughSubject<int, Failure> subject;
    std::thread sender;
    auto recording = subject
                         .handleEvents({.receiveSubscription =
                                            [&] {
                                                sender = std::thread([subject] {
                                                    subject.send(1);
                                                    subject.send(2);
                                                    subject.send(Completion<Failure>::failure(Failure::denied));
                                                });
                                            }})
                         .awaitCompletion(10);
    sender.join();
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->values, (std::vector<int>{1, 2}));
    EXPECT_EQ(recording->completion, Completion<Failure>::failure(Failure::denied));

    EXPECT_FALSE(Empty<int>(false).awaitCompletion(0.05));
}

TEST(Bridges, AsyncGivesTheFirstValueOrThrows) {
    EXPECT_EQ(Sequence<int>({1, 2}).async().get(), 1);
    EXPECT_THROW(Empty<int>().async().get(), FinishedWithoutValue);
    try {
        Fail<int, Failure>(Failure::denied).async().get();
        FAIL() << "expected a failure";
    } catch (const PublisherFailure<Failure>& e) {
        EXPECT_EQ(e.error, Failure::denied);
    }

    PassthroughSubject<int> later;
    auto future = later.async();
    later.send(8);
    later.send(9);
    EXPECT_EQ(future.get(), 8);
}
