/*
 * Checks how share() and shareReplay() let several subscribers use one upstream subscription. A
 * counting source or a counted factory sits above the shared publisher, so the tests can see when
 * it connects, stays connected or lets go. The two differ in what a newcomer gets: share() passes
 * on live values, and shareReplay() hands over the latest value first.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/PublisherRecorder.h"
#include "platform/reactive/Reactive.h"

using namespace reactive;
using reactivetest::record;

namespace {
// A cold source that counts how often it is subscribed and cancelled.
struct CountingSource {
    PassthroughSubject<int> subject;
    int subscriptions = 0;
    int cancels = 0;
    // The hooks capture this, so the struct must stay in place and outlive the publishers made
    // from it.
    AnyPublisher<int, Never> publisher() {
        return subject.handleEvents({.receiveSubscription = [this] { ++subscriptions; },
                                     .receiveCancel = [this] { ++cancels; }});
    }
};
}  // namespace

TEST(Sharing, ShareUsesOneUpstreamWhileSubscribedAndReconnectsAfterAllLeft) {
    CountingSource source;
    auto shared = source.publisher().share();
    auto a = record(shared);
    auto b = record(shared);
    EXPECT_EQ(source.subscriptions, 1);
    source.subject.send(1);
    EXPECT_EQ(a.values(), std::vector<int>{1});
    EXPECT_EQ(b.values(), std::vector<int>{1});

    a.cancel();
    // One subscriber is left, so the upstream stays connected; it is cancelled when the second one
    // leaves.
    EXPECT_EQ(source.cancels, 0);
    b.cancel();
    EXPECT_EQ(source.cancels, 1);

    auto c = record(shared);
    EXPECT_EQ(source.subscriptions, 2);
    source.subject.send(2);
    EXPECT_EQ(c.values(), std::vector<int>{2});  // nothing replayed
}

TEST(Sharing, ShareRunsAColdRequestOnceEvenForLateSubscribers) {
    int requests = 0;
    PassthroughSubject<std::string> answer;
    auto leg = Deferred([&] {
                   ++requests;
                   return answer;
               }).share();
    auto first = record(leg);
    auto second = record(leg);
    answer.send("body");
    answer.send(finished);
    // This joins after the finish. It gets the completion but not the body, and it does not run
    // the factory again, so requests stays 1.
    auto late = record(leg);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(second.values(), std::vector<std::string>{"body"});
    EXPECT_TRUE(late.values().empty());
    EXPECT_TRUE(late.finished());
}

TEST(Sharing, ShareReplayHandsTheLatestValueToNewSubscribers) {
    CountingSource source;
    auto profile = source.publisher().removeDuplicates().shareReplay();
    auto a = record(profile);
    source.subject.send(1);
    source.subject.send(1);
    source.subject.send(2);
    // The second 1 was dropped above the sharing point, so 2 is the latest value here: b sees 2
    // and then 3.
    auto b = record(profile);
    source.subject.send(3);
    EXPECT_EQ(a.values(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(b.values(), (std::vector<int>{2, 3}));
    EXPECT_EQ(source.subscriptions, 1);

    source.subject.send(finished);
    // The last value outlives the finish: a late subscriber gets 3 and then the completion.
    auto late = record(profile);
    EXPECT_EQ(late.values(), std::vector<int>{3});
    EXPECT_TRUE(late.finished());
}

TEST(Sharing, AbandonedSharedPublisherLeavesNoCycle) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> alive = token;
    {
        PassthroughSubject<int> subject;
        auto shared = subject.map([token](int v) { return v; }).shareReplay();
        auto r = record(shared);
        subject.send(1);
        // The map closure now holds the one remaining reference, so the weak pointer expires only
        // if the whole chain is destroyed at the end of the block.
        token.reset();
    }
    EXPECT_TRUE(alive.expired());
}
