/*
 * Checks the notification centre's publisher form, where sink() attaches a closure and returns a
 * handle that keeps the subscription alive. Delivery happens inside post(), so results can be read
 * straight afterwards. Cancelling the handle or letting it go ends delivery, and calls to one
 * subscriber are kept from overlapping.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/NotificationCenter.h"

using namespace foundation;

TEST(NotificationPublisherTests, DeliversUntilCancelled) {
    NotificationCenter center;
    std::vector<std::string> received;
    auto cancellable = center.publisher("didSave").sink([&](Notification n) {
        received.push_back(*n.value<std::string>("id"));
    });
    center.post("didSave", nullptr, {{"id", std::string("a")}});
    center.post("other", nullptr, {{"id", std::string("x")}});
    center.post("didSave", nullptr, {{"id", std::string("b")}});
    cancellable.cancel();
    center.post("didSave", nullptr, {{"id", std::string("c")}});
    EXPECT_EQ(received, (std::vector<std::string>{"a", "b"}));

    received.clear();
    {
        auto scoped = center.publisher("didSave").sink([&](Notification n) { received.push_back(n.name); });
        center.post("didSave");
    }
    center.post("didSave");  // the handle is gone: no delivery
    EXPECT_EQ(received.size(), 1u);
}

TEST(NotificationPublisherTests, CancellingFromInsideDeliveryAndNestedPosts) {
    NotificationCenter center;
    int count = 0;
    // Declared ahead of the subscription so that the closure can cancel the very handle it belongs
    // to.
    reactive::AnyCancellable cancellable;
    cancellable = center.publisher(std::nullopt).sink([&](Notification n) {
        ++count;
        // Posts from several threads take turns at a subscriber, yet one made from inside its own
        // callback must get through without waiting for itself.
        if (n.name == "first") center.post("nested");
        if (n.name == "stop") cancellable.cancel();
    });
    center.post("first");
    center.post("stop");
    center.post("after");
    EXPECT_EQ(count, 3);  // first, nested, stop
}

TEST(NotificationPublisherTests, ConcurrentPostsNeverOverlapInTheSubscriber) {
    NotificationCenter center;
    std::atomic<int> inside{0}, overlaps{0}, total{0};
    auto cancellable = center.publisher("tick").sink([&](Notification) {
        // fetch_add returns the value before the addition, so anything but 0 means that another
        // thread is still inside the closure.
        if (inside.fetch_add(1) != 0) ++overlaps;
        ++total;
        inside.fetch_sub(1);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 300; ++i) center.post("tick");
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(total.load(), 6 * 300);
}

TEST(NotificationPublisherTests, PublisherOutlivingItsCentreSubscribesToNothing) {
    std::optional<reactive::AnyPublisher<Notification, reactive::Never>> publisher;
    {
        NotificationCenter center;
        publisher = center.publisher("x");
    }
    int count = 0;
    // The publisher has outlived its centre: subscribing must neither reach for it nor fail.
    auto cancellable = publisher->sink([&](Notification) { ++count; });
    EXPECT_EQ(count, 0);
}
