#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Weakly.h"

namespace {

class Coordinator : public std::enable_shared_from_this<Coordinator> {
public:
    std::vector<std::string> calls;
    void close() { calls.push_back("close"); }
    void open(const std::string& id, int index) { calls.push_back(id + "#" + std::to_string(index)); }
    int count() const { return static_cast<int>(calls.size()); }
    std::function<void()> selfCallback() { return foundation::weakly(this, &Coordinator::close); }
};

class ChildCoordinator : public Coordinator {};

TEST(Weakly, CallsWhileTheObjectLivesAndNothingAfter) {
    auto coordinator = std::make_shared<Coordinator>();
    std::function<void()> close = foundation::weakly(coordinator, &Coordinator::close);
    std::function<void(const std::string&, int)> open = foundation::weakly(coordinator, &Coordinator::open);
    std::function<std::optional<int>()> count = foundation::weakly(coordinator, &Coordinator::count);
    close();
    open("job", 2);
    EXPECT_EQ(coordinator->calls, (std::vector<std::string>{"close", "job#2"}));
    EXPECT_EQ(count(), 2);

    std::weak_ptr<Coordinator> watch = coordinator;
    coordinator.reset();
    EXPECT_TRUE(watch.expired()) << "the callable must not own the object";
    close();
    open("job", 3);
    EXPECT_EQ(count(), std::nullopt);
}

TEST(Weakly, LambdaGetsTheObjectFirstAndKeepsItsOwnState) {
    auto coordinator = std::make_shared<Coordinator>();
    int runs = 0;
    auto record = foundation::weakly(coordinator, [&runs, prefix = std::string("seen ")](Coordinator& self, int n) mutable {
        ++runs;
        prefix += "!";
        self.calls.push_back(prefix + std::to_string(n));
    });
    record(1);
    record(2);
    EXPECT_EQ(coordinator->calls, (std::vector<std::string>{"seen !1", "seen !!2"}));
    coordinator.reset();
    record(3);
    EXPECT_EQ(runs, 2);
}

TEST(Weakly, FromThisInsideAMemberAndThroughABaseOfShared) {
    auto child = std::make_shared<ChildCoordinator>();
    auto fromBase = child->selfCallback();
    auto fromDerived = foundation::weakly(static_cast<ChildCoordinator*>(child.get()), &ChildCoordinator::close);
    fromBase();
    fromDerived();
    EXPECT_EQ(child->calls.size(), 2u);
    child.reset();
    fromBase();
    fromDerived();
}

}  // namespace
