#pragma once
// The answers given to calls that carried an Idempotency-Key, so that a client that never heard
// the answer (a time-out, a lost connection) can send the same call again and learn what became of
// the first: a repeat is answered with the first send's answer, and while the first is still being
// handled the repeat waits for it. A call is known by its caller's scope (the account, or the
// client of a call without a session), its path and its key. A key is one body: a send that reuses
// it with another body is refused with 422 (a client that reused a key by mistake would otherwise
// be told its new body was taken while the first one was kept), and changes nothing.
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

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
    // the server stops while waiting: the caller goes on as a first send. A body that is not the
    // one the key was first sent with is answered with `keyReusedAnswer` at once, without waiting.
    std::optional<Answer> claim(const std::string& call, const nlohmann::json& body);
    void finish(const std::string& call, Answer answer);
    // The first send ended without being handled (the server stopped, the handler failed): a
    // repeat waiting for it, or sent later, is handled as the first.
    void abandon(const std::string& call);
    // Wakes the repeats waiting for a first send, so that a stopping server is not held up.
    void stopWaiting();
    // A call names this one as replaced (its Replaces-Idempotency-Key): returns once it is settled,
    // waiting while it is being handled. One that never came is settled as never acting: if it
    // arrives after all, it is answered `replacedAnswer` and changes nothing, since the client
    // has moved on to the body that replaced it.
    void settleReplaced(const std::string& call);

    // What a call that was replaced before it arrived is answered: 409, in the gateway's shape.
    static Answer replacedAnswer();

    // The refusal of a key sent again with another body: 422 in the mobile API's rich error shape,
    // its detail coded "idempotency_key" so that a client can tell it from a refusal of the body.
    static Answer keyReusedAnswer();
    // The digest a key's body is compared by: SHA-256 of the body's JSON with its keys in order, so
    // that the same content sent with its members in another order is the same body.
    static std::string bodyDigest(const nlohmann::json& body);

private:
    struct Call {
        std::string digest;  // empty: any body (a call replaced before it came)
        std::optional<Answer> answer;  // none while the first send is handled
    };
    // The answer kept for the call and the digest of the body it answered (empty for an answer kept
    // before digests were: it matches any body).
    std::optional<std::pair<Answer, std::string>> kept(const std::string& call);

    PlatformState& state_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    // The calls being handled, and the answers found since the start.
    std::map<std::string, Call> calls_;
};

}  // namespace platformserver
