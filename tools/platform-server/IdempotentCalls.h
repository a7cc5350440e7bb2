#pragma once
// The answers given to calls that carried an Idempotency-Key, so that a client that never heard
// the answer (a time-out, a lost connection) can send the same call again and learn what became of
// the first: a repeat is answered with the first send's answer, and while the first is still being
// handled the repeat waits for it. A call is known by its caller's scope (the account, or the
// client of a call without a session), its path and its key.
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platformserver {

class PlatformState;

class IdempotentCalls {
public:
    struct Answer {
        int status = 200;
        nlohmann::json body;
    };

    // The answers are kept in the state (its store, when it has one); the calls being handled, in
    // memory.
    explicit IdempotentCalls(PlatformState& state) : state_(state) {}

    // The first send of the call (nothing: the caller handles it, then calls finish or abandon) or
    // the answer a send before it got, waited for while that send is handled. Nothing as well when
    // the server stops while waiting: the caller goes on as a first send.
    std::optional<Answer> claim(const std::string& call);
    void finish(const std::string& call, Answer answer);
    // The first send ended without being handled (the server stopped, the handler failed): a
    // repeat waiting for it, or sent later, is handled as the first.
    void abandon(const std::string& call);
    // Wakes the repeats waiting for a first send, so that a stopping server is not held up.
    void stopWaiting();

private:
    std::optional<Answer> kept(const std::string& call);

    PlatformState& state_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    // The calls being handled, and the answers found since the start.
    std::map<std::string, std::optional<Answer>> calls_;
};

}  // namespace platformserver
