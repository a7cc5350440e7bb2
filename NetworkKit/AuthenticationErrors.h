#pragma once
// Errors of the authentication calls, and their mapping from NetworkError.
#include <string>

#include "NetworkKit/NetworkError.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

// The body of a refused OAuth call.
struct AuthenticateResponseError {
    std::string error;
    std::string errorDescription;
    static AuthenticateResponseError decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const AuthenticateResponseError&) const = default;
};

// The meaning of an OAuth error answer.
enum class AuthenticateError { invalidClient, accountLocked, accountNotFound, invalidPassword, unknown };
// A 400 whose snake_case body names one of the four codes exactly; unknown for anything else.
AuthenticateError authenticateError(const NetworkError& error);

enum class TokenToSessionError { unkownToken, accountNotFound, unconfirmedAccount, unknown };
// 423 unconfirmedAccount, 401 unkownToken, 404 accountNotFound, anything else unknown.
TokenToSessionError tokenToSessionError(const NetworkError& error);

enum class GetConnectionInfoError { unknown, unknownEmail, invalidEmail };
// 404 unknownEmail, 400 invalidEmail, anything else unknown.
GetConnectionInfoError getConnectionInfoError(const NetworkError& error);

// No operation produces it.
enum class RefreshTokenError { unknown };

}  // namespace kestrova
