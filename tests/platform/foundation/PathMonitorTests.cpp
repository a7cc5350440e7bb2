/*
 * Checks how a monitor passes network paths from a source to its handler. Nothing flows before
 * start(); then the current path is reported first and each later one follows until cancel(),
 * which also stops the source. Two tests send paths by hand, and the last one uses the machine's
 * own source.
 */
#include "platform/foundation/PathMonitor.h"

#include <gtest/gtest.h>

#include <future>

namespace {
using foundation::ManualPathSource;
using foundation::NetworkPath;
using foundation::PathMonitor;
using foundation::PathStatus;

// Runs scheduled work at once, on the reporting thread.
struct InlineScheduler final : dispatch::Scheduler {
    dispatch::TimeInterval now() const override { return 0; }
    void schedule(std::function<void()> action) override { action(); }
    // The delay is ignored, so a test never waits on a clock.
    void scheduleAfter(dispatch::TimeInterval, std::function<void()> action) override { action(); }
    std::shared_ptr<dispatch::ScheduledCancellable> scheduleRepeating(dispatch::TimeInterval, dispatch::TimeInterval,
                                                                      std::function<void()>) override {
        // Repeating work is never run and no handle is returned, so this scheduler suits only code
        // that schedules single actions.
        return nullptr;
    }
};

dispatch::AnyScheduler inlineScheduler() { return dispatch::AnyScheduler(std::make_shared<InlineScheduler>()); }

TEST(PathMonitor, ReportsTheCurrentPathThenEachOneUntilCancelled) {
    auto source = std::make_shared<ManualPathSource>();
    // Sent before the monitor exists, so it is the path that start() finds and reports first.
    source->send({PathStatus::unsatisfied, {}});
    PathMonitor monitor(source);
    std::vector<PathStatus> seen;
    monitor.setPathUpdateHandler([&](const NetworkPath& path) { seen.push_back(path.status); });
    monitor.start(inlineScheduler());
    source->send({PathStatus::satisfied, {"eth0"}});
    // The status stays the same and only the interface changes, which is still reported: hence two
    // satisfied entries in a row.
    source->send({PathStatus::satisfied, {"wlan0"}});
    EXPECT_EQ(monitor.currentPath(), (NetworkPath{PathStatus::satisfied, {"wlan0"}}));
    monitor.cancel();
    EXPECT_FALSE(source->isStarted());
    source->send({PathStatus::unsatisfied, {}});
    EXPECT_EQ(seen, (std::vector{PathStatus::unsatisfied, PathStatus::satisfied, PathStatus::satisfied}));
}

TEST(PathMonitor, NothingIsReportedBeforeStart) {
    auto source = std::make_shared<ManualPathSource>();
    PathMonitor monitor(source);
    int reports = 0;
    monitor.setPathUpdateHandler([&](const NetworkPath&) { ++reports; });
    source->send({PathStatus::satisfied, {"eth0"}});
    EXPECT_EQ(reports, 0);
    // Without a start there is no current path either, even though the source has been given one.
    EXPECT_EQ(monitor.currentPath(), std::nullopt);
}

TEST(PathMonitor, TheMachinesSourceReportsTheCurrentPathOnStart) {
    PathMonitor monitor;
    std::promise<NetworkPath> first;
    std::once_flag once;
    // The machine may report again while the test runs, and a second set_value would throw, so
    // only the first path is kept.
    monitor.setPathUpdateHandler([&](const NetworkPath& path) { std::call_once(once, [&] { first.set_value(path); }); });
    monitor.start(inlineScheduler());
    auto future = first.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const NetworkPath path = future.get();
    // Holds with or without a network: a satisfied path names at least one interface, and any
    // other path names none.
    EXPECT_EQ(path.status == PathStatus::satisfied, !path.interfaces.empty());
    monitor.cancel();
}

}  // namespace
