#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedNotificationCenter.h"
#include "tests/support/TempHome.h"

using namespace foundation;

TEST(NotificationCenterTests, DeliversByNameAndSenderWithTypedUserInfo) {
    NotificationCenter center;
    auto sender = std::make_shared<int>(7);
    std::vector<std::string> seen;
    auto byName = center.addObserver("logout", [&](const Notification& n) { seen.push_back("name:" + n.name); });
    auto any = center.addObserver(std::nullopt, [&](const Notification& n) { seen.push_back("any:" + n.name); });
    auto bySender = center.addObserver(
        "didApply",
        [&](const Notification& n) {
            ASSERT_NE(n.value<UUID>("jobId"), nullptr);
            EXPECT_EQ(*n.value<std::int64_t>("count"), 3);
            EXPECT_EQ(n.value<std::string>("count"), nullptr);
            EXPECT_EQ(*std::static_pointer_cast<int>(n.object), 7);
            seen.push_back("sender:" + n.name);
        },
        sender.get());

    center.post("logout");
    center.post("didApply", nullptr);  // another sender: the sender observer is skipped
    center.post("didApply", sender, {{"jobId", UUID::random()}, {"count", std::int64_t{3}}});
    EXPECT_EQ(seen, (std::vector<std::string>{"name:logout", "any:logout", "any:didApply", "any:didApply",
                                              "sender:didApply"}));

    seen.clear();
    byName.remove();
    { auto moved = std::move(any); }
    center.post("logout");
    EXPECT_TRUE(seen.empty());
}

TEST(NotificationCenterTests, ObserversMayRemoveThemselvesAndOthersDuringDelivery) {
    NotificationCenter center;
    int first = 0, second = 0, third = 0;
    NotificationObserverToken secondToken;
    NotificationObserverToken firstToken = center.addObserver("x", [&](const Notification&) {
        ++first;
        firstToken.remove();   // itself
        secondToken.remove();  // one not yet called in this post
    });
    secondToken = center.addObserver("x", [&](const Notification&) { ++second; });
    auto thirdToken = center.addObserver("x", [&](const Notification&) {
        ++third;
        center.post("nested");  // posting from a callback does not deadlock
    });
    center.post("x");
    center.post("x");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 2);
}

TEST(NotificationCenterTests, TokenOutlivingItsCentreIsHarmless) {
    NotificationObserverToken token;
    {
        NotificationCenter center;
        token = center.addObserver("x", [](const Notification&) {});
    }
    token.remove();
    EXPECT_FALSE(token.isActive());
}

TEST(NotificationCenterTests, PostsFromManyThreadsReachEveryObserverOnce) {
    NotificationCenter center;
    std::atomic<int> count{0};
    auto token = center.addObserver("tick", [&](const Notification& n) {
        count += static_cast<int>(*n.value<std::int64_t>("n"));
    });
    std::atomic<bool> churn{true};
    // Observers come and go while the posts run.
    std::thread churner([&] {
        while (churn) {
            auto t = center.addObserver("tick", [](const Notification&) {});
        }
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < 8; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 500; ++i) center.post("tick", nullptr, {{"n", std::int64_t{1}}});
        });
    for (auto& p : posters) p.join();
    churn = false;
    churner.join();
    EXPECT_EQ(count.load(), 8 * 500);
}

TEST(NotificationCenterTests, RemovalWaitsForACallbackRunningOnAnotherThread) {
    NotificationCenter center;
    std::promise<void> entered, release;
    auto releaseFuture = release.get_future().share();
    std::atomic<bool> finished{false};
    auto token = center.addObserver("slow", [&](const Notification&) {
        entered.set_value();
        releaseFuture.wait();
        finished = true;
    });
    std::thread poster([&] { center.post("slow"); });
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto removal = std::async(std::launch::async, [&] {
        token.remove();
        return finished.load();
    });
    release.set_value();
    ASSERT_EQ(removal.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(removal.get());
    poster.join();
}

// The centre the programs of one KESTROVA_HOME share: a post reaches the observers of its name on
// their queue, and an observation that ended hears nothing more, even of a post it had read.
TEST(SharedNotificationCenterTests, APostReachesTheObserversOfItsNameOnTheirQueueUntilTheyEnd) {
    testsupport::TempHome home;
    const dispatch::DispatchQueue queue("kestrova.test.shared-notifications");
    std::atomic<int> heard{0};
    std::promise<bool> onQueue;
    auto observation = SharedNotificationCenter::observe("com.kestrova.test.changed", queue, [&] {
        if (heard.fetch_add(1) == 0) onQueue.set_value(queue.isCurrent());
    });
    ASSERT_TRUE(observation);
    auto told = onQueue.get_future();
    SharedNotificationCenter::post("com.kestrova.test.other");
    SharedNotificationCenter::post("com.kestrova.test.changed");
    ASSERT_EQ(told.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the post was not heard";
    EXPECT_TRUE(told.get());

    // Ended on its queue: what it had read but not yet told is dropped.
    SharedNotificationCenter::post("com.kestrova.test.changed");
    const int before = queue.sync([&] {
        observation.reset();
        return heard.load();
    });
    SharedNotificationCenter::post("com.kestrova.test.changed");
    queue.sync([] {});
    EXPECT_EQ(heard.load(), before);

    for (const char* bad : {"", ".", "..", "a/b"}) EXPECT_FALSE(SharedNotificationCenter::observe(bad, queue, [] {})) << bad;
}
