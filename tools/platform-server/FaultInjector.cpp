/*
 * Keeps the armed faults in one queue, searched in the order they were armed, and lets delayed
 * calls sleep until their time is up or the server stops.
 */
#include "tools/platform-server/FaultInjector.h"

namespace platformserver {

void FaultInjector::arm(Fault fault) {
    if (fault.count <= 0) return;
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void FaultInjector::clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::optional<Fault> FaultInjector::take(const std::string& path) {
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->path != path) continue;
        if (it->skip > 0) {
            // With skip 2 and count 1, two calls pass untouched and the third gets the fault.
            --it->skip;
            return std::nullopt;
        }
        Fault use = *it;
        // The copy is made first, since erasing destroys the element.
        if (--it->count <= 0) faults_.erase(it);
        return use;
    }
    return std::nullopt;
}

bool FaultInjector::wait(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, delay, [this] { return stopping_; });
}

void FaultInjector::stopWaiting() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

}  // namespace platformserver
