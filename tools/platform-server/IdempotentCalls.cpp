/*
 * Runs each call through a small state machine held in calls_: claim adds an entry without an
 * answer, finish fills it in, and abandon removes it. Both then wake the waiting threads, which
 * look the call up afresh. A call not found in memory is sought among the answers kept in the
 * state, so an answer given earlier can still be repeated from there.
 */
#include "tools/platform-server/IdempotentCalls.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>

#include "tools/platform-server/PlatformState.h"

namespace platformserver {

std::string IdempotentCalls::bodyDigest(const nlohmann::json& body) {
    // nlohmann's objects keep their members sorted, so the dump is the canonical text.
    const std::string text = body.dump();
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    // If hashing fails, the text itself serves as the digest: equal bodies still compare equal,
    // and different ones still differ.
    if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) return text;
    std::string hex;
    hex.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        std::array<char, 3> pair{};
        std::snprintf(pair.data(), pair.size(), "%02x", digest[i]);
        hex += pair.data();
    }
    return hex;
}

IdempotentCalls::Answer IdempotentCalls::keyReusedAnswer() {
    return {422,
            {{"error", "Idempotency-Key reused with a different request body"},
             {"details",
              {{{"code", "idempotency_key"},
                {"description", "This key was first sent with another body: send that body again to learn its "
                                "outcome, or a new key for a new call"}}}}}};
}

std::optional<IdempotentCalls::Answer> IdempotentCalls::claim(const std::string& call, const nlohmann::json& body) {
    const std::string digest = bodyDigest(body);
    std::unique_lock lock(mutex_);
    // The lookup is repeated after every wake, because the entry may have been answered or erased
    // meanwhile. If it was erased, one waiter finds nothing and takes over as the first send.
    while (true) {
        auto found = calls_.find(call);
        if (found == calls_.end()) {
            if (auto answer = kept(call)) {
                if (!answer->second.empty() && answer->second != digest) return keyReusedAnswer();
                return std::move(answer->first);
            }
            // The entry is added under the same lock as the lookup, so of two simultaneous sends
            // only one becomes the first.
            calls_.emplace(call, Call{digest, std::nullopt});
            return std::nullopt;
        }
        if (!found->second.digest.empty() && found->second.digest != digest) return keyReusedAnswer();
        // This is tested before stopping_, so an answer already known is still given during a
        // stop.
        if (found->second.answer) return found->second.answer;
        if (stopping_) return std::nullopt;
        changed_.wait(lock);
    }
}

void IdempotentCalls::finish(const std::string& call, Answer answer) {
    {
        std::lock_guard lock(mutex_);
        auto& entry = calls_[call];
        {
            std::lock_guard stateLock(state_.mutex());
            // The state gets its copy before the move below, which would leave the body empty.
            state_.keepAnswer(call, {{"status", answer.status}, {"body", answer.body}, {"digest", entry.digest}});
        }
        entry.answer = std::move(answer);
    }
    changed_.notify_all();
}

// Under mutex_: the state's lock is taken inside it, never the other way round.
std::optional<std::pair<IdempotentCalls::Answer, std::string>> IdempotentCalls::kept(const std::string& call) {
    std::lock_guard lock(state_.mutex());
    const auto answer = state_.keptAnswer(call);
    if (!answer || !answer->is_object() || !(*answer)["status"].is_number_integer()) return std::nullopt;
    return std::pair{Answer{(*answer)["status"].get<int>(), answer->value("body", nlohmann::json::object())},
                     answer->value("digest", std::string())};
}

void IdempotentCalls::abandon(const std::string& call) {
    {
        std::lock_guard lock(mutex_);
        const auto found = calls_.find(call);
        // Only an unanswered entry is removed: abandoning a call after finish leaves its answer in
        // place.
        if (found != calls_.end() && !found->second.answer) calls_.erase(found);
    }
    changed_.notify_all();
}

IdempotentCalls::Answer IdempotentCalls::replacedAnswer() {
    return {409,
            {{"code", 6},
             {"message", "This call was replaced by a later one before it arrived: nothing was done"},
             {"details", nlohmann::json::array()}}};
}

void IdempotentCalls::settleReplaced(const std::string& call) {
    std::unique_lock lock(mutex_);
    while (true) {
        auto found = calls_.find(call);
        if (found == calls_.end()) {
            if (kept(call)) return;
            Answer answer = replacedAnswer();
            {
                std::lock_guard stateLock(state_.mutex());
                // The empty digest matches any body, so a late arrival gets this 409 and not the
                // refusal for a reused key.
                state_.keepAnswer(call, {{"status", answer.status}, {"body", answer.body}, {"digest", ""}});
            }
            // Nobody needs waking here: threads wait only on an entry that exists, and there was
            // none.
            calls_.emplace(call, Call{"", std::move(answer)});
            return;
        }
        if (found->second.answer || stopping_) return;
        changed_.wait(lock);
    }
}

void IdempotentCalls::stopWaiting() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a thread between its check and its wait cannot miss the
        // wake-up.
        stopping_ = true;
    }
    changed_.notify_all();
}

}  // namespace platformserver
