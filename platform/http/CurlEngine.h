#pragma once
// Internal: one libcurl multi handle driven by one worker thread. All transfers share its
// connection cache, so sequential calls to a host reuse one connection. While the worker is
// parked with nothing running, or busy reporting ended transfers, start() sends the request
// itself instead of waiting for the worker.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/http/Error.h"
#include "platform/http/Request.h"
#include "platform/http/Response.h"

namespace http::detail {

struct CurlResult {
    std::optional<Response> response;
    std::optional<Error> error;
    // Nothing else was running on the engine when this transfer ended: its worker may be lent
    // to the completion without holding up another transfer's answer.
    bool engineQuiet = false;
};

class CurlEngine {
public:
    using Done = std::function<void(CurlResult)>;  // called on the worker thread

    CurlEngine();
    // Transfers still running end with a cancelled error. May run on the worker thread itself
    // (from a Done callback): the worker then finishes on its own.
    ~CurlEngine();
    CurlEngine(const CurlEngine&) = delete;
    CurlEngine& operator=(const CurlEngine&) = delete;

    // Sends the request with the extra header fields after its own (defaults it does not
    // override, cookies). The request is shared, not copied: it must not change while sent.
    std::uint64_t start(std::shared_ptr<const Request> request, HTTPHeaders extraHeaders, Done done);
    // Aborts the transfer; its Done reports cancelled. Unknown or finished ids are ignored.
    void cancel(std::uint64_t id);

    struct Transfer;
    struct Core;

private:
    std::shared_ptr<Core> core_;  // shared with the worker, which may outlive this object
    std::thread thread_;
};

}  // namespace http::detail
