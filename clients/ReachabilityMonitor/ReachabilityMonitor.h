#pragma once
// Whether the machine has a usable network path, published after each change of the path.
#include <functional>
#include <memory>
#include <string_view>

#include "platform/dispatch/Scheduler.h"
#include "platform/foundation/PathMonitor.h"
#include "platform/reactive/AnyPublisher.h"

namespace kestrova {

struct ReachabilityMonitor {
    enum class Status { reachable, unreachable };

    // Hot: one value per path report after start (the current path first), duplicates kept,
    // delivered on the monitor's queue "com.kestrova.reachability".
    reactive::AnyPublisher<Status, reactive::Never> status;
    std::function<void()> start;
    std::function<void()> cancel;

    // One per process, over the machine's network state.
    static ReachabilityMonitor live();
    // Over any path source, reporting on the given scheduler.
    static ReachabilityMonitor make(std::shared_ptr<foundation::PathSource> source, dispatch::AnyScheduler queue);

    // satisfied is reachable; every other path status is unreachable.
    static Status statusFor(foundation::PathStatus pathStatus);
};

// "Reachable", "Unreachable".
std::string_view description(ReachabilityMonitor::Status status);

}  // namespace kestrova
