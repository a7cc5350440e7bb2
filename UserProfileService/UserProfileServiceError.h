#pragma once
// The one failure of the profile service's operations; all values are equal. A failure that got no
// answer from the service (no connection, a timeout, a server failure) says so, for a caller that
// keeps what it has in that case only; one that was sent and never answered says that too, for a
// caller that must not take it for refused.
#include <cstddef>
#include <exception>
#include <functional>

namespace kestrova {

class NetworkError;

class UserProfileServiceError : public std::exception {
public:
    static UserProfileServiceError unknown() { return {}; }
    static UserProfileServiceError unanswered() {
        UserProfileServiceError error;
        error.connectionFailure_ = true;
        return error;
    }
    // A call that was sent and got no answer (a time-out, a lost connection): the platform may
    // have carried it out all the same.
    static UserProfileServiceError unknownOutcome() {
        UserProfileServiceError error = unanswered();
        error.unknownOutcome_ = true;
        return error;
    }
    // Answered that the signed-in account has no profile (404): the account is gone.
    static UserProfileServiceError notFound() {
        UserProfileServiceError error;
        error.notFound_ = true;
        return error;
    }
    // A create whose key the platform first saw with another body: nothing was done, and that
    // first body is what the key still stands for.
    static UserProfileServiceError keyReused() {
        UserProfileServiceError error;
        error.keyReused_ = true;
        return error;
    }
    // Answered 429: the server would not handle it now, and said nothing about it.
    static UserProfileServiceError notHandledNow() {
        UserProfileServiceError error;
        error.notHandledNow_ = true;
        return error;
    }
    // The failure a call ended with, by what the network told of it.
    static UserProfileServiceError of(const NetworkError& error);
    bool isConnectionFailure() const { return connectionFailure_; }
    // The server said nothing about the call: not reached, cut, timed out, 5xx or 429. After a send
    // whose answer was lost, such a failure is no refusal.
    bool isUnanswered() const { return connectionFailure_ || notHandledNow_; }
    bool isNotFound() const { return notFound_; }
    bool isUnknownOutcome() const { return unknownOutcome_; }
    bool isKeyReused() const { return keyReused_; }
    bool operator==(const UserProfileServiceError&) const { return true; }
    const char* what() const noexcept override { return "UserProfileServiceError.unknown"; }

private:
    bool connectionFailure_ = false;
    bool notHandledNow_ = false;
    bool unknownOutcome_ = false;
    bool notFound_ = false;
    bool keyReused_ = false;
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::UserProfileServiceError> {
    std::size_t operator()(const kestrova::UserProfileServiceError&) const noexcept { return 0; }
};
