#pragma once
// Observes the requests of a network client's session: when each is started and when its
// answer (or failure) has come back. Events arrive on the monitor's queue, the main queue
// unless the monitor names another.
#include "platform/dispatch/DispatchQueue.h"
#include "platform/http/DataTask.h"
#include "platform/http/Request.h"

namespace kestrova {

class NetworkEventMonitor {
public:
    virtual ~NetworkEventMonitor() = default;
    virtual dispatch::DispatchQueue queue() const { return dispatch::DispatchQueue::main(); }
    virtual void requestDidResume(const http::Request& request) { (void)request; }
    // `duration`: seconds from the start of the request to its result.
    virtual void requestDidFinish(const http::Request& request, const http::DataResponse& result, double duration) {
        (void)request;
        (void)result;
        (void)duration;
    }
};

}  // namespace kestrova
