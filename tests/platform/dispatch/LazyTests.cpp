/*
 * Checks that Lazy builds its value on first use and only once, even when threads race for it, and
 * that OnceFlag gives the same guarantee for a block of code. A factory that throws leaves the
 * Lazy uninitialised, so the next use tries again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/Lazy.h"

using namespace dispatch;

namespace {

TEST(LazyTest, ManyThreadsRacingOnFirstUseBuildTheValueOnce) {
    std::atomic<int> builds{0};
    Lazy<std::string> value([&] {
        ++builds;
        return std::string("live");
    });
    EXPECT_FALSE(value.isInitialized());

    constexpr int threads = 16;
    std::latch start(threads);
    std::vector<const std::string*> seen(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&, i] {
            // Holds every thread until all 16 have arrived, so that their first calls to get
            // really compete.
            start.arrive_and_wait();
            // Each thread writes only its own slot of a vector sized beforehand, so no lock is
            // needed.
            seen[i] = &value.get();
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(builds.load(), 1);
    for (auto* address : seen) EXPECT_EQ(address, &*value);
    EXPECT_EQ(value->size(), 4u);
}

TEST(LazyTest, AThrowingFactoryIsTriedAgainOnTheNextUse) {
    int attempts = 0;
    Lazy<int> value([&] {
        if (++attempts == 1) throw std::runtime_error("not yet");
        return 5;
    });
    EXPECT_THROW(value.get(), std::runtime_error);
    EXPECT_FALSE(value.isInitialized());
    EXPECT_EQ(value.get(), 5);
    EXPECT_EQ(value.get(), 5);
    // The first attempt threw, the second built 5, and the last get reused it.
    EXPECT_EQ(attempts, 2);
}

TEST(OnceFlagTest, RunsTheBodyOnceAcrossThreads) {
    OnceFlag flag;
    std::atomic<int> runs{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i) workers.emplace_back([&] { flag.callOnce([&] { ++runs; }); });
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(flag.isDone());
}

}  // namespace
