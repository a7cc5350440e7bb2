#pragma once
// Tracks a set of pending tasks: notify() runs work on a queue once every entered task has left.
// A cheap handle; copies name the same group.
#include <functional>
#include <memory>

#include "platform/dispatch/DispatchQueue.h"

namespace dispatch {

class DispatchGroup {
public:
    DispatchGroup();

    void enter() const;
    // Leaving more often than entering is a programming error: throws std::logic_error.
    void leave() const;
    // Enters, runs the work on the queue, then leaves.
    void async(const DispatchQueue& queue, std::function<void()> work) const;
    // Runs once the group is empty (at once, on the queue, if it already is).
    void notify(const DispatchQueue& queue, std::function<void()> work) const;
    // Blocks until the group is empty or the timeout passes; true when empty. Never call it on
    // the queue that the pending work needs.
    bool wait(double timeoutSeconds) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace dispatch
