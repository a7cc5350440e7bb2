#pragma once
// Faults armed by tests for the next calls to a path.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "tools/platform-server/PlatformServer.h"

namespace platformserver {

class FaultInjector {
public:
    void arm(Fault fault);
    void clear();
    // Takes one use of the first fault armed for the path, if any.
    std::optional<Fault> take(const std::string& path);
    // Waits the delay unless the server stops first; returns false when stopping.
    bool wait(std::chrono::milliseconds delay);
    void stopWaiting();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::deque<Fault> faults_;
};

}  // namespace platformserver
