/*
 * Checks how a flow reports its end to whoever listens, and when a finished flow is released.
 * EndingFlow lets a test trigger the base class's reports at will, while ParentFlow only starts
 * and holds children. A removed child is released on a later turn of the main queue, so the tests
 * run a virtual queue by hand and look at the child before and after.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/core/AppEnvironment.h"
#include "app/core/Coordinator.h"
#include "monitoring/Monitoring.h"
#include "tests/support/VirtualMainQueue.h"

namespace {

// A flow that ends when the test says so, and counts its starts.
class EndingFlow : public kestrova::Coordinator {
public:
    void start() override { ++starts; }
    std::string typeName() const override { return "EndingFlow"; }
    void end() { reportFlowEnd(); }
    void endEachTime() { reportFlowEnd(Repeat::eachTime); }
    bool ended() const { return hasReportedFlowEnd(); }
    int starts = 0;
};

class ParentFlow : public kestrova::Coordinator {
public:
    void start() override {}
    std::string typeName() const override { return "ParentFlow"; }
};

class FlowEndTest : public ::testing::Test {
protected:
    FlowEndTest() {
        kestrova::AppEnvironment value;
        value.monitoring = std::make_shared<kestrova::Monitoring>(kestrova::Monitoring::disabled());
        environment.emplace(std::move(value));
    }

    dispatch::VirtualMainQueue mainQueue;
    std::optional<kestrova::AppEnvironment::TestOverride> environment;
};

TEST_F(FlowEndTest, AStartedChildTellsItsParentOnceAndOutlivesItsRemovalUntilTheNextTurn) {
    auto parent = std::make_shared<ParentFlow>();
    auto child = std::make_shared<EndingFlow>();
    std::vector<kestrova::Coordinator*> ends;
    // Weak, because the parent holds the child, and a strong pointer kept in the child's closure
    // would close a cycle.
    std::weak_ptr<ParentFlow> weakParent = parent;
    parent->startChild(child, [&ends, weakParent](EndingFlow& ended) {
        ends.push_back(&ended);
        if (auto self = weakParent.lock()) self->removeChild(ended);
    });
    EXPECT_EQ(child->starts, 1);
    ASSERT_EQ(parent->childCoordinators.size(), 1u);

    std::weak_ptr<EndingFlow> weakChild = child;
    child.reset();
    ASSERT_FALSE(weakChild.expired()) << "the parent holds its child";
    // The pointer from lock() lives only for this statement, so the child's survival checked below
    // does not come from the test holding it.
    weakChild.lock()->end();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends.front(), weakChild.lock().get()) << "the parent is given the child that ended";
    EXPECT_TRUE(parent->childCoordinators.empty());
    EXPECT_FALSE(weakChild.expired()) << "the child's own call is still running when its parent drops it";

    // This has to come before the queue runs: once the child is released, lock() gives null.
    weakChild.lock()->end();
    EXPECT_EQ(ends.size(), 1u) << "a flow ends once";

    mainQueue.runUntilIdle();
    EXPECT_TRUE(weakChild.expired()) << "released after the turn";
}

TEST_F(FlowEndTest, AFlowThatEndsEachTimeTellsEachTimeAndAFlowWithoutAClosureEndsQuietly) {
    auto child = std::make_shared<EndingFlow>();
    int calls = 0;
    kestrova::Coordinator::whenFlowEnds(*child, [&calls](kestrova::Coordinator&) { ++calls; });
    child->endEachTime();
    child->endEachTime();
    EXPECT_EQ(calls, 2);
    // The two repeated reports already count as this flow's end, so the single report adds nothing
    // and the count stays at 2.
    child->end();
    EXPECT_EQ(calls, 2) << "a flow that reported already ends once";
    EXPECT_TRUE(child->ended());

    auto lone = std::make_shared<EndingFlow>();
    lone->end();
    EXPECT_TRUE(lone->ended());
    mainQueue.runUntilIdle();
}

}  // namespace
