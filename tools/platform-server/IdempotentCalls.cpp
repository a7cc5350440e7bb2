#include "tools/platform-server/IdempotentCalls.h"

#include "tools/platform-server/PlatformState.h"

namespace platformserver {

std::optional<IdempotentCalls::Answer> IdempotentCalls::claim(const std::string& call) {
    std::unique_lock lock(mutex_);
    while (true) {
        auto found = calls_.find(call);
        if (found == calls_.end()) {
            if (auto answer = kept(call)) return answer;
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
        {
            std::lock_guard stateLock(state_.mutex());
            state_.keepAnswer(call, {{"status", answer.status}, {"body", answer.body}});
        }
        calls_[call] = std::move(answer);
    }
    changed_.notify_all();
}

// Under mutex_: the state's lock is taken inside it, never the other way round.
std::optional<IdempotentCalls::Answer> IdempotentCalls::kept(const std::string& call) {
    std::lock_guard lock(state_.mutex());
    const auto answer = state_.keptAnswer(call);
    if (!answer || !answer->is_object() || !(*answer)["status"].is_number_integer()) return std::nullopt;
    return Answer{(*answer)["status"].get<int>(), answer->value("body", nlohmann::json::object())};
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
