#pragma once
// The outcome of a session retrieval and the failures of the account operations.
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "AccountService/SignInRecords.h"
#include "AccountService/SignUpRecords.h"
#include "NetworkKit/AuthenticationErrors.h"
#include "NetworkKit/NetworkError.h"
#include "clients/KeychainClient/KeychainAccessorError.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "platform/foundation/AnyError.h"

namespace kestrova {

class RetrieveSessionResponse {
public:
    enum class Kind { accountNotCreated, ok };
    static RetrieveSessionResponse ok() { return RetrieveSessionResponse(); }
    static RetrieveSessionResponse accountNotCreated(UserInfoConnect userInfo, SchoolAutoComplete school) {
        RetrieveSessionResponse response;
        response.kind_ = Kind::accountNotCreated;
        response.userInfo_ = std::move(userInfo);
        response.school_ = std::move(school);
        return response;
    }
    Kind kind() const { return kind_; }
    // The payload of accountNotCreated.
    const std::optional<UserInfoConnect>& userInfo() const { return userInfo_; }
    const std::optional<SchoolAutoComplete>& school() const { return school_; }
    bool operator==(const RetrieveSessionResponse&) const = default;

private:
    RetrieveSessionResponse() = default;
    Kind kind_ = Kind::ok;
    std::optional<UserInfoConnect> userInfo_;
    std::optional<SchoolAutoComplete> school_;
};

// No equality: the keychain case carries any error.
class RetrieveSessionError : public std::exception {
public:
    enum class Kind { getToken, tokenToSession, keychain, stateMismatch, userinfoFailed, unknown };
    static RetrieveSessionError getToken(AuthenticateError error) {
        RetrieveSessionError e(Kind::getToken);
        e.authenticate_ = error;
        return e;
    }
    static RetrieveSessionError tokenToSession(TokenToSessionError error) {
        RetrieveSessionError e(Kind::tokenToSession);
        e.tokenToSession_ = error;
        return e;
    }
    static RetrieveSessionError keychain(foundation::AnyError error) {
        RetrieveSessionError e(Kind::keychain);
        e.keychain_ = std::move(error);
        return e;
    }
    static RetrieveSessionError stateMismatch() { return RetrieveSessionError(Kind::stateMismatch); }
    static RetrieveSessionError userinfoFailed() { return RetrieveSessionError(Kind::userinfoFailed); }
    static RetrieveSessionError unknown() { return RetrieveSessionError(Kind::unknown); }

    // The same error, marked as one that got no answer from the service (see isConnectionFailure).
    RetrieveSessionError connectionFailure(bool failed) const {
        RetrieveSessionError e = *this;
        e.connectionFailure_ = failed;
        return e;
    }

    Kind kind() const { return kind_; }
    // The check failed for want of a connection or of a working server, not because the token or
    // the account was refused: the stored session may still be good.
    bool isConnectionFailure() const { return connectionFailure_; }
    const std::optional<AuthenticateError>& authenticateError() const { return authenticate_; }
    const std::optional<TokenToSessionError>& tokenToSessionError() const { return tokenToSession_; }
    const foundation::AnyError& keychainError() const { return keychain_; }
    const char* what() const noexcept override;

private:
    explicit RetrieveSessionError(Kind kind) : kind_(kind) {}
    Kind kind_;
    std::optional<AuthenticateError> authenticate_;
    std::optional<TokenToSessionError> tokenToSession_;
    foundation::AnyError keychain_;
    bool connectionFailure_ = false;
};

class UpdateSessionError : public std::exception {
public:
    enum class Kind { unknown, forbidden, unconfirmedAccount, tokenError };
    UpdateSessionError(Kind kind) : kind_(kind) {}  // NOLINT: a case converts
    // 423 unconfirmedAccount, 403 forbidden, anything else unknown; tokenError never comes from here.
    explicit UpdateSessionError(const NetworkError& error);
    Kind kind() const { return kind_; }
    // Sent and never answered (a time-out, a lost connection): the platform may have carried it out.
    bool isUnknownOutcome() const { return unknownOutcome_; }
    // The server said nothing about it: not reached, cut, timed out, 5xx or 429.
    bool isUnanswered() const { return unanswered_; }
    const char* what() const noexcept override;
    bool operator==(const UpdateSessionError& other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
    bool unknownOutcome_ = false;
    bool unanswered_ = false;
};

class SignUpError : public std::exception {
public:
    enum class Kind { keychain, tokenToSession, invalidYearOfGraduation, invalidEmail, invalidPassword, keptAsFirstSent, unknown };
    SignUpError(Kind kind) : kind_(kind) {}  // NOLINT: a case converts
    // A form she changed after an earlier send's answer was lost, refused by the platform: the
    // address is taken by the account that earlier send made, from `kept`, which is what the
    // account holds (its password included). Sending `kept` again goes on with that account.
    static SignUpError keptAsFirstSent(SignUpForm kept) {
        SignUpError e(Kind::keptAsFirstSent);
        e.keptForm_ = std::move(kept);
        return e;
    }
    // A sign-up whose outcome is open and which was not sent: its form was replaced since.
    static SignUpError unknownOutcome() {
        SignUpError e(Kind::unknown);
        e.unknownOutcome_ = true;
        e.unanswered_ = true;
        return e;
    }
    static SignUpError keychain(KeychainAccessorError error) {
        SignUpError e(Kind::keychain);
        e.keychain_ = std::move(error);
        return e;
    }
    static SignUpError tokenToSession(TokenToSessionError error) {
        SignUpError e(Kind::tokenToSession);
        e.tokenToSession_ = error;
        return e;
    }
    // By the first detail code of a rich error body, whatever the status; a send whose answer was
    // lost (a time-out, a lost connection) is `unknown` with its outcome open.
    explicit SignUpError(const NetworkError& error);

    Kind kind() const { return kind_; }
    // Sent and never answered: the platform may have created the account. Only its answer to the
    // same form, sent again with its key, settles it.
    bool isUnknownOutcome() const { return unknownOutcome_; }
    // The server said nothing about the creation: not reached, cut, timed out, 5xx or 429.
    bool isUnanswered() const { return unanswered_; }
    const std::optional<KeychainAccessorError>& keychainError() const { return keychain_; }
    const std::optional<TokenToSessionError>& tokenToSessionError() const { return tokenToSession_; }
    const std::optional<SignUpForm>& keptForm() const { return keptForm_; }
    const char* what() const noexcept override;
    bool operator==(const SignUpError& other) const {
        return kind_ == other.kind_ && keychain_ == other.keychain_ && tokenToSession_ == other.tokenToSession_;
    }

private:
    Kind kind_;
    std::optional<KeychainAccessorError> keychain_;
    std::optional<TokenToSessionError> tokenToSession_;
    std::optional<SignUpForm> keptForm_;
    bool unknownOutcome_ = false;
    bool unanswered_ = false;
};

class SendConfirmationEmailError : public std::exception {
public:
    enum class Kind { unknown, rateLimited, invalidToken };
    SendConfirmationEmailError(Kind kind) : kind_(kind) {}  // NOLINT: a case converts
    // 429 rateLimited, 400 invalidToken, anything else unknown.
    explicit SendConfirmationEmailError(const NetworkError& error);
    Kind kind() const { return kind_; }
    // Sent and never answered (a time-out, a lost connection): the e-mail may have gone.
    bool isUnknownOutcome() const { return unknownOutcome_; }
    // The server said nothing about the sending: not reached, cut, timed out, 5xx or 429 (its
    // rateLimited case, which stays as it is for the screen's words).
    bool isUnanswered() const { return unanswered_; }
    const char* what() const noexcept override;
    bool operator==(const SendConfirmationEmailError& other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
    bool unknownOutcome_ = false;
    bool unanswered_ = false;
};

class AccountServiceError : public std::exception {
public:
    enum class Kind { unknown };
    static AccountServiceError unknown() { return AccountServiceError(); }
    // Sent and never answered (a time-out, a lost connection): the platform may have carried it out.
    static AccountServiceError unknownOutcome() {
        AccountServiceError error;
        error.unknownOutcome_ = true;
        return error;
    }
    // Answered that the signed-in account is not there (404): it has been deleted.
    static AccountServiceError notFound() {
        AccountServiceError error;
        error.notFound_ = true;
        return error;
    }
    // A change's failure, by what the network told of it (404 notFound).
    static AccountServiceError ofChange(const NetworkError& error);
    Kind kind() const { return Kind::unknown; }
    bool isUnknownOutcome() const { return unknownOutcome_; }
    bool isNotFound() const { return notFound_; }
    // The server said nothing about the change: not reached, cut, timed out, 5xx or 429.
    bool isUnanswered() const { return unanswered_ || unknownOutcome_; }
    const char* what() const noexcept override { return "AccountServiceError.unknown"; }
    bool operator==(const AccountServiceError&) const { return true; }

private:
    bool unknownOutcome_ = false;
    bool notFound_ = false;
    bool unanswered_ = false;
};

// Texts for the "error" entry of a log line: the case and, for a refused call, its status; never a
// body, a token or a secret.
std::string describe(const NetworkError& error);
std::string describe(TokenToSessionError error);

}  // namespace kestrova

template <>
struct std::hash<kestrova::UpdateSessionError> {
    std::size_t operator()(const kestrova::UpdateSessionError& e) const noexcept {
        return std::hash<int>()(static_cast<int>(e.kind()));
    }
};
template <>
struct std::hash<kestrova::SendConfirmationEmailError> {
    std::size_t operator()(const kestrova::SendConfirmationEmailError& e) const noexcept {
        return std::hash<int>()(static_cast<int>(e.kind()));
    }
};
template <>
struct std::hash<kestrova::AccountServiceError> {
    std::size_t operator()(const kestrova::AccountServiceError&) const noexcept { return 0; }
};
