/*
 * Exercises a reachability monitor that turns network path reports into a published reachable or
 * unreachable status. Most tests push paths by hand through a manual source and use an immediate
 * scheduler, so a status is recorded before the send returns. Reports flow only between start and
 * cancel, and a subscriber must be in place before the report it wants to hear. The last two tests
 * use a real queue and the live monitor, so they wait on a future with a ten-second limit.
 */
#include "clients/ReachabilityMonitor/ReachabilityMonitor.h"

#include <gtest/gtest.h>

#include <future>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/ImmediateScheduler.h"
#include "platform/dispatch/QueueScheduler.h"

namespace {
using foundation::ManualPathSource;
using foundation::NetworkPath;
using foundation::PathStatus;
using kestrova::ReachabilityMonitor;
using Status = kestrova::ReachabilityMonitor::Status;

class ReachabilityMonitorTest : public ::testing::Test {
protected:
    // Declared before the monitor, whose initializer reads it: members are built in declaration
    // order.
    std::shared_ptr<ManualPathSource> source = std::make_shared<ManualPathSource>();
    ReachabilityMonitor monitor = ReachabilityMonitor::make(source, dispatch::immediateScheduler());
    std::vector<Status> seen;
    // The sink captures this and appends to the fixture's list, so the subscription must not
    // outlive the fixture.
    reactive::AnyCancellable subscribe() {
        return monitor.status.sink([this](Status s) { seen.push_back(s); });
    }
};

TEST_F(ReachabilityMonitorTest, EveryPathReportIsPublishedMappedAndDuplicatesKept) {
    auto subscription = subscribe();
    source->send({PathStatus::satisfied, {"eth0"}});  // before start: nothing
    EXPECT_TRUE(seen.empty());
    monitor.start();  // the current path first
    source->send({PathStatus::satisfied, {"wlan0"}});
    source->send({PathStatus::unsatisfied, {}});
    source->send({PathStatus::requiresConnection, {}});
    source->send({PathStatus::unknown, {}});
    // The path sent before start counts here as the first reachable. Unsatisfied,
    // requiresConnection and unknown each give their own unreachable, with no merging of repeats.
    EXPECT_EQ(seen, (std::vector{Status::reachable, Status::reachable, Status::unreachable, Status::unreachable,
                                 Status::unreachable}));
}

TEST_F(ReachabilityMonitorTest, ALateSubscriberHearsNothingUntilTheNextChange) {
    monitor.start();
    source->send({PathStatus::satisfied, {"eth0"}});
    auto subscription = subscribe();
    EXPECT_TRUE(seen.empty());
    source->send({PathStatus::unsatisfied, {}});
    EXPECT_EQ(seen, std::vector{Status::unreachable});
}

TEST_F(ReachabilityMonitorTest, CancelStopsWatching) {
    auto subscription = subscribe();
    monitor.start();
    source->send({PathStatus::satisfied, {"eth0"}});
    monitor.cancel();
    EXPECT_FALSE(source->isStarted());
    source->send({PathStatus::unsatisfied, {}});
    EXPECT_EQ(seen, std::vector{Status::reachable});
}

TEST(ReachabilityMonitorStatus, Descriptions) {
    EXPECT_EQ(kestrova::description(Status::reachable), "Reachable");
    EXPECT_EQ(kestrova::description(Status::unreachable), "Unreachable");
}

TEST(ReachabilityMonitorQueue, ReportsArriveOnTheMonitorsQueue) {
    auto source = std::make_shared<ManualPathSource>();
    dispatch::DispatchQueue queue("com.kestrova.reachability");
    auto monitor = ReachabilityMonitor::make(source, dispatch::queueScheduler(queue));
    // A promise accepts one value and throws on a second. The source holds no path at start, so
    // the single send below gives the single report.
    std::promise<bool> onQueue;
    auto subscription = monitor.status.sink([&](Status) { onQueue.set_value(queue.isCurrent()); });
    monitor.start();
    source->send({PathStatus::satisfied, {"eth0"}});
    auto future = onQueue.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(future.get());
    monitor.cancel();
}

TEST(ReachabilityMonitorLive, IsOneMonitorThatReportsTheMachinesPathOnStart) {
    auto live = ReachabilityMonitor::live();
    std::promise<void> reported;
    // The machine may report more than one path, and only the first may fulfil the promise.
    std::once_flag once;
    auto subscription = live.status.sink([&](Status) { std::call_once(once, [&] { reported.set_value(); }); });
    live.start();
    EXPECT_EQ(reported.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
