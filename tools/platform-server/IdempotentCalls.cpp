#include "tools/platform-server/IdempotentCalls.h"

namespace platformserver {

std::optional<IdempotentCalls::Answer> IdempotentCalls::claim(const std::string& call) {
    std::unique_lock lock(mutex_);
    while (true) {
        const auto found = calls_.find(call);
        if (found == calls_.end()) {
            calls_.emplace(call, std::nullopt);
            return std::nullopt;
        }
        if (found->second) return found->second;
        if (stopping_) return std::nullopt;
        changed_.wait(lock);
    }
}

void IdempotentCalls::finish(const std::string& call, Answer answer) {
    {
        std::lock_guard lock(mutex_);
        calls_[call] = std::move(answer);
    }
    changed_.notify_all();
}

void IdempotentCalls::abandon(const std::string& call) {
    {
        std::lock_guard lock(mutex_);
        const auto found = calls_.find(call);
        if (found != calls_.end() && !found->second) calls_.erase(found);
    }
    changed_.notify_all();
}

void IdempotentCalls::stopWaiting() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

}  // namespace platformserver
