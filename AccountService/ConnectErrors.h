#pragma once
// Failures of the OAuth token call and of token-to-session, and the rich error body of the
// mobile API, each made from the pipeline's NetworkError.
#include <exception>
#include <string>
#include <vector>

#include "NetworkKit/NetworkError.h"
#include "platform/coding/Decoder.h"

namespace kestrova {

class AuthenticateError : public std::exception {
public:
    enum class Kind { invalidClient, accountLocked, accountNotFound, invalidPassword, unknown };
    AuthenticateError(Kind kind = Kind::unknown) : kind_(kind) {}  // NOLINT: a case converts
    // Only a 400 answer's {error, error_description} body is read.
    explicit AuthenticateError(const NetworkError& error);
    Kind kind() const { return kind_; }
    const char* what() const noexcept override;
    bool operator==(const AuthenticateError& other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
};

class TokenToSessionError : public std::exception {
public:
    enum class Kind { unkownToken, accountNotFound, unconfirmedAccount, unknown };
    TokenToSessionError(Kind kind = Kind::unknown) : kind_(kind) {}  // NOLINT: a case converts
    // 423 unconfirmedAccount, 401 unkownToken, 404 accountNotFound, anything else unknown.
    explicit TokenToSessionError(const NetworkError& error);
    Kind kind() const { return kind_; }
    const char* what() const noexcept override;
    bool operator==(const TokenToSessionError& other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
};

struct RichErrorResponse {
    struct ChildError {
        std::string code;
        std::string description;
        static ChildError decode(const coding::Decoder& decoder);
        bool operator==(const ChildError&) const = default;
    };
    std::string error;
    std::vector<ChildError> details;

    static RichErrorResponse decode(const coding::Decoder& decoder);
    bool operator==(const RichErrorResponse&) const = default;
};

// The case and status of a network failure, for logs: never the body, which may hold a token.
std::string describe(const NetworkError& error);

}  // namespace kestrova
