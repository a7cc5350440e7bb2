/*
 * Checks how combineLatest, zip and merge join several publishers: which values come out, in what
 * order, and when the result completes. Subjects are sent to by hand, so each step of an
 * interleaving is fixed, and a recorder collects the output.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/support/PublisherRecorder.h"
#include "platform/reactive/Reactive.h"

using namespace reactive;
using reactivetest::record;

namespace {
enum class CombiningFailure { offline };
}

TEST(Combining, CombineLatestWaitsForEveryoneAndFinishesWhenAllFinished) {
    PassthroughSubject<int, CombiningFailure> a;
    PassthroughSubject<std::string, CombiningFailure> b;
    PassthroughSubject<bool, CombiningFailure> c;
    auto r = record(a.combineLatest(b, c));
    a.send(1);
    b.send("x");
    EXPECT_TRUE(r.values().empty());
    c.send(true);
    a.send(2);
    a.send(finished);
    b.send("y");
    b.send(finished);
    EXPECT_FALSE(r.completion());
    c.send(false);
    c.send(finished);
    using T = std::tuple<int, std::string, bool>;
    // No tuple appears until c has sent; after that each send yields one tuple with the newest
    // value of the others. The finished a still contributes its 2.
    EXPECT_EQ(r.values(), (std::vector<T>{{1, "x", true}, {2, "x", true}, {2, "y", true}, {2, "y", false}}));
    EXPECT_TRUE(r.finished());
}

TEST(Combining, AFailureEndsCombinationsAndCancelsTheOthers) {
    PassthroughSubject<int, CombiningFailure> a;
    PassthroughSubject<int, CombiningFailure> b;
    int cancels = 0;
    auto watched = b.handleEvents({.receiveCancel = [&] { ++cancels; }});
    auto combined = record(a.combineLatest(watched));
    auto zipped = record(a.zip(watched));
    auto merged = record(a.merge(watched));
    a.send(Completion<CombiningFailure>::failure(CombiningFailure::offline));
    EXPECT_EQ(combined.failure(), CombiningFailure::offline);
    EXPECT_EQ(zipped.failure(), CombiningFailure::offline);
    EXPECT_EQ(merged.failure(), CombiningFailure::offline);
    // Each of the three combinations subscribed to watched separately, so a's failure cancels
    // three subscriptions.
    EXPECT_EQ(cancels, 3);
}

TEST(Combining, ZipPairsInOrderAndFinishesWhenNoPairIsLeft) {
    PassthroughSubject<int> a;
    PassthroughSubject<std::string> b;
    auto r = record(a.zip(b));
    a.send(1);
    a.send(2);
    a.send(3);
    b.send("x");
    a.send(finished);  // 2 and 3 still wait for partners
    EXPECT_FALSE(r.completion());
    b.send("y");
    EXPECT_FALSE(r.completion());
    // This uses up the 3, the last value of the finished a, so no further pair is possible and the
    // zip finishes although b is still open.
    b.send("z");  // a has nothing left to pair
    using T = std::tuple<int, std::string>;
    EXPECT_EQ(r.values(), (std::vector<T>{{1, "x"}, {2, "y"}, {3, "z"}}));
    EXPECT_TRUE(r.finished());

    // Just(6) has a single value, so one triple uses it up and the leftover 2, 4 and 5 are
    // dropped.
    auto three = record(Sequence<int>({1, 2}).zip(Sequence<int>({3, 4, 5}), Just(6)));
    EXPECT_EQ(three.values(), (std::vector<std::tuple<int, int, int>>{{1, 3, 6}}));
    EXPECT_TRUE(three.finished());
}

TEST(Combining, MergeInterleavesAndFinishesWhenAllFinished) {
    PassthroughSubject<int> a;
    PassthroughSubject<int> b;
    // Just(0) delivers while it is being subscribed to, so 0 comes first although it is listed
    // last.
    auto r = record(AnyPublisher<int, Never>::mergeMany({a, b, Just(0)}));
    a.send(1);
    b.send(2);
    a.send(finished);
    b.send(3);
    EXPECT_FALSE(r.completion());
    b.send(finished);
    EXPECT_EQ(r.values(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(r.finished());
    // With no sources there is nothing to wait for, so the merge finishes at once.
    EXPECT_TRUE(record(AnyPublisher<int, Never>::mergeMany({})).finished());
}
