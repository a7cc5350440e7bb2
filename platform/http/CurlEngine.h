#pragma once
// Internal: one libcurl multi handle driven by one worker thread. All transfers share its
// connection cache, so sequential calls to a host reuse one connection. When the worker has
// nothing running, start() sends the request itself and then wakes the worker.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/http/Error.h"
#include "platform/http/Request.h"
#include "platform/http/Response.h"

namespace http::detail {

struct CurlResult {
    std::optional<Response> response;
    std::optional<Error> error;
};

class CurlEngine {
public:
    using Done = std::function<void(CurlResult)>;  // called on the worker thread

    CurlEngine();
    // Transfers still running end with a cancelled error.
    ~CurlEngine();
    CurlEngine(const CurlEngine&) = delete;
    CurlEngine& operator=(const CurlEngine&) = delete;

    std::uint64_t start(Request request, Done done);
    // Aborts the transfer; its Done reports cancelled. Unknown or finished ids are ignored.
    void cancel(std::uint64_t id);

    struct Transfer;

private:
    void run();

    void* multi_ = nullptr;
    std::mutex mutex_;
    std::condition_variable idle_;
    bool workerIdle_ = false;  // parked on idle_ with no transfer running
    bool stopping_ = false;
    std::uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<Transfer>> toAdd_;
    std::vector<std::uint64_t> toCancel_;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> active_;
    std::thread thread_;
};

}  // namespace http::detail
