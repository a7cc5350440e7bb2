/*
 * Checks how a parent coordinator keeps its child list: children are told apart by object and not
 * by class, add and remove calls are logged at debug level, and a debug build stops access from
 * another thread. The fixture installs an app environment whose monitoring feeds a probe, so a
 * test acts on the parent and then reads the log back from the probe. GoogleTest builds a new
 * fixture for each test, so the parent starts with no children.
 */
#include <thread>

#include <gtest/gtest.h>

#include "app/core/AppEnvironment.h"
#include "app/core/Coordinator.h"
#include "monitoring/Monitoring.h"
#include "tests/support/MonitoringProbe.h"

using kestrova::AppEnvironment;
using kestrova::Coordinator;

namespace {

class FlowCoordinator : public Coordinator {
public:
    void start() override {}
    std::string typeName() const override { return "FlowCoordinator"; }
};

class CoordinatorBookkeeping : public ::testing::Test {
protected:
    CoordinatorBookkeeping()
        : environment(AppEnvironment{.monitoring = std::make_shared<kestrova::Monitoring>(
                                         probe.monitoring("com.kestrova.app", logging::Level::debug))}) {}
    // Must stay declared before the environment: members are built in declaration order, and the
    // environment's initializer calls into the probe.
    testsupport::MonitoringProbe probe;
    AppEnvironment::TestOverride environment;
    std::shared_ptr<FlowCoordinator> parent = std::make_shared<FlowCoordinator>();
};

}  // namespace

TEST_F(CoordinatorBookkeeping, IdentityDecidesAndEveryCallIsLogged) {
    auto first = std::make_shared<FlowCoordinator>();
    auto second = std::make_shared<FlowCoordinator>();  // same class, another object
    auto stranger = std::make_shared<FlowCoordinator>();

    parent->addChild(first);
    parent->addChild(first);
    parent->addChild(second);
    ASSERT_EQ(parent->childCoordinators.size(), 2u);
    EXPECT_EQ(parent->childCoordinators[0], first);
    EXPECT_EQ(parent->childCoordinators[1], second);

    // Removing a coordinator that was never added changes nothing but is still logged. That gives
    // five messages: three adds, one of them a duplicate, and two removes.
    parent->removeChild(*stranger);
    EXPECT_EQ(parent->childCoordinators.size(), 2u);
    parent->removeChild(*first);
    ASSERT_EQ(parent->childCoordinators.size(), 1u);
    EXPECT_EQ(parent->childCoordinators[0], second);

    const auto messages = probe.logs->messages();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0], "Add child coordinator " + first->description());
    EXPECT_EQ(messages[1], messages[0]);
    EXPECT_EQ(messages[3], "Remove child coordinator " + stranger->description());
    EXPECT_NE(first->description(), second->description());
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(first->description().rfind("<FlowCoordinator: 0x", 0), 0u);
    EXPECT_EQ(parent->firstChild<FlowCoordinator>(), second);
}

TEST_F(CoordinatorBookkeeping, NothingIsLoggedAboveDebugLevel) {
    AppEnvironment::current().monitoring->logger.setLogLevel(logging::Level::info);
    parent->addChild(std::make_shared<FlowCoordinator>());
    EXPECT_EQ(probe.logs->count(), 0u);
    EXPECT_EQ(parent->childCoordinators.size(), 1u);
}

// The child list is the main queue's: a debug build stops a change or look-up from another thread,
// naming it, instead of letting it race with the main queue's own walks of the list.
TEST_F(CoordinatorBookkeeping, AChildListTouchedOffTheMainThreadStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is a debug-build check";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto child = std::make_shared<FlowCoordinator>();
    EXPECT_DEATH(std::thread([&] { parent->addChild(child); }).join(), "Coordinator::addChild ran off the main thread");
    // The death tests run their statement in a child process, so the add above never reached this
    // parent; the child is added here for the checks that follow.
    parent->addChild(child);
    EXPECT_DEATH(std::thread([&] { parent->removeChild(*child); }).join(), "Coordinator::removeChild ran off the main thread");
    EXPECT_DEATH(std::thread([&] { (void)parent->firstChild<FlowCoordinator>(); }).join(),
                 "Coordinator::firstChild ran off the main thread");
    EXPECT_EQ(parent->firstChild<FlowCoordinator>(), child) << "the main thread may";
#endif
}
