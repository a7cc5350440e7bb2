/*
 * Exercises published properties, both owned by an observable object and standalone. A set follows
 * one path: the owner's objectWillChange fires, the property's publisher sends the new value, and
 * then the value is stored. The tests set properties directly or through assign and read the
 * result back through the getter or a recorder. The later ones cover which thread may set: the
 * main one by default, or another when the property is built with anyThread.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/PublisherRecorder.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/reactive/Reactive.h"

using namespace reactive;
using reactivetest::record;

namespace {
class SearchModel : public ObservableObject {
public:
    // Passing *this ties the property to this object, so a set also fires its objectWillChange.
    Published<std::string> text{*this, "start"};
    Published<int> badge{*this};
};
}  // namespace

TEST(Published, WillChangeFiresFirstThenThePropertyPublishesAndOnlyThenStores) {
    SearchModel model;
    std::vector<std::string> log;
    // Both handles must stay alive until the log is checked, because a dropped handle cancels its
    // subscription.
    auto will = model.objectWillChange.sink([&](Unit) { log.push_back("willChange sees " + model.text.get()); });
    auto values = model.text.publisher().sink([&](const std::string& v) {
        log.push_back("publisher " + v + " sees " + model.text.get());
    });
    model.text = "ab";
    EXPECT_EQ(model.text.get(), "ab");
    EXPECT_EQ(log, (std::vector<std::string>{"publisher start sees start", "willChange sees start",
                                             "publisher ab sees start"}));
}

TEST(Published, NewSubscriberGetsTheCurrentValueFirst) {
    SearchModel model;
    model.text = "a";
    model.text.set("b");
    // Two sets came before this subscription; the last one, b, is handed over and then the live c
    // follows.
    auto r = record(model.text.publisher());
    model.text = "c";
    EXPECT_EQ(r.values(), (std::vector<std::string>{"b", "c"}));
    EXPECT_FALSE(r.completion());
}

TEST(Published, AssignSetsThePropertyForAsLongAsItLives) {
    PassthroughSubject<int> counts;
    int changes = 0;
    {
        SearchModel model;
        auto will = model.objectWillChange.sink([&](Unit) { ++changes; });
        // No handle is kept here: the assignment lasts as long as badge does. A sent 2 is doubled
        // by the map, so badge becomes 4.
        counts.map([](int v) { return v * 2; }).assign(model.badge);
        counts.send(2);
        EXPECT_EQ(model.badge.get(), 4);
        counts.send(2);  // equal values are published again
        EXPECT_EQ(changes, 2);
    }
    counts.send(3);  // the model is gone: the assignment ended with it
    EXPECT_EQ(changes, 2);
}

TEST(Published, PropertyWithoutOwnerStillPublishes) {
    Published<int> standalone(1);
    auto r = record(standalone.publisher());
    standalone = 2;
    EXPECT_EQ(r.values(), (std::vector<int>{1, 2}));
    EXPECT_EQ(standalone.value(), 2);
}

// View state is main-thread state: a set from another thread stops a debug build, naming the owner.
TEST(PublishedDeathTest, SetOffTheMainThreadStopsNamingTheOwner) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is a debug-build check";
#else
    // The statement below starts a thread, so the child process runs the test binary afresh
    // instead of going on from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SearchModel model;
            std::thread([&] { model.text = "from a worker"; }).join();
        },
        "Published property of .*SearchModel was set off the main thread");
#endif
}

TEST(Published, SetOnTheMainQueueFromABackgroundResultPasses) {
    dispatch::MainQueue::reset();
    SearchModel model;
    std::thread([&] {
        dispatch::DispatchQueue::main().async([&] { model.text = "delivered"; });
    }).join();
    // The join above means the block is already queued; it runs here, so the set happens on the
    // main queue and not on the worker.
    dispatch::MainQueue::runUntilIdle();
    EXPECT_EQ(model.text.get(), "delivered");
}

TEST(Published, AnyThreadPropertiesMaySetFromAnyThread) {
    class Progress : public ObservableObject {
    public:
        // anyThread lifts the main-thread check, while *this still ties the property to its owner.
        Published<int> done{anyThread, *this, 0};
    } progress;
    Published<int> standalone{anyThread, 0};
    std::thread([&] {
        progress.done = 3;
        standalone = 4;
    }).join();
    EXPECT_EQ(progress.done.value(), 3);
    EXPECT_EQ(standalone.value(), 4);
}
