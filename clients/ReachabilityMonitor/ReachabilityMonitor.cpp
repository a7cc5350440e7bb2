/*
 * Turns reports from a path monitor into a stream of reachable or unreachable values, with
 * closures to start and cancel it. Reports pass from the monitor's handler into a subject, and
 * statusFor maps them on the way out. The stream is hot, so subscribe before calling start or the
 * first report can be missed.
 */
#include "clients/ReachabilityMonitor/ReachabilityMonitor.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/reactive/PassthroughSubject.h"

namespace kestrova {

ReachabilityMonitor::Status ReachabilityMonitor::statusFor(foundation::PathStatus pathStatus) {
    return pathStatus == foundation::PathStatus::satisfied ? Status::reachable : Status::unreachable;
}

std::string_view description(ReachabilityMonitor::Status status) {
    return status == ReachabilityMonitor::Status::reachable ? "Reachable" : "Unreachable";
}

ReachabilityMonitor ReachabilityMonitor::make(std::shared_ptr<foundation::PathSource> source,
                                              dispatch::AnyScheduler queue) {
    auto monitor = std::make_shared<foundation::PathMonitor>(std::move(source));
    reactive::PassthroughSubject<foundation::PathStatus> subject;
    monitor->setPathUpdateHandler([subject](const foundation::NetworkPath& path) { subject.send(path.status); });
    return ReachabilityMonitor{
        .status = subject.eraseToAnyPublisher().map(&ReachabilityMonitor::statusFor),
        .start = [monitor, queue] { monitor->start(queue); },
        .cancel = [monitor] { monitor->cancel(); },
    };
}

ReachabilityMonitor ReachabilityMonitor::live() {
    // Every caller gets the same monitor, so one caller's cancel affects the others.
    static const ReachabilityMonitor monitor = make(
        foundation::makeSystemPathSource(),
        dispatch::queueScheduler(dispatch::DispatchQueue("com.kestrova.reachability", dispatch::QoS::unspecified)));
    return monitor;
}

}  // namespace kestrova
