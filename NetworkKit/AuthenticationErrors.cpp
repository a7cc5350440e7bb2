/*
 * Turns failed authentication calls into the few outcomes a caller can act on. The sign-in mapping
 * has to read the error body, since status 400 covers several causes, while the other two mappings
 * go by the status alone. What a mapping does not recognise becomes its unknown value.
 */
#include "NetworkKit/AuthenticationErrors.h"

#include "platform/coding/JSONDecoder.h"

namespace kestrova {

AuthenticateResponseError AuthenticateResponseError::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    return {c.decode<std::string>("error"), c.decode<std::string>("errorDescription")};
}

void AuthenticateResponseError::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("error", error);
    c.encode("errorDescription", errorDescription);
}

AuthenticateError authenticateError(const NetworkError& error) {
    // A failure without a status also compares unequal to 400, so it ends here and no body is
    // read.
    if (error.statusCode() != 400) return AuthenticateError::unknown;
    AuthenticateResponseError body;
    try {
        coding::JSONDecoder decoder;
        // Turns the wire's error_description into the errorDescription that decode asks for;
        // without it that lookup would fail and a well-formed refusal would read as unknown.
        decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
        body = decoder.decode<AuthenticateResponseError>(error.response()->data);
    } catch (const std::exception&) {
        // Reached even when only errorDescription is missing: decode requires both strings, though
        // only error is compared below.
        return AuthenticateError::unknown;
    }
    if (body.error == "invalid_client") return AuthenticateError::invalidClient;
    if (body.error == "account_locked") return AuthenticateError::accountLocked;
    if (body.error == "account_not_found") return AuthenticateError::accountNotFound;
    if (body.error == "invalid_password") return AuthenticateError::invalidPassword;
    return AuthenticateError::unknown;
}

TokenToSessionError tokenToSessionError(const NetworkError& error) {
    // No status counts as 0, which matches no case and takes the default.
    switch (error.statusCode().value_or(0)) {
        case 423: return TokenToSessionError::unconfirmedAccount;
        case 401: return TokenToSessionError::unkownToken;
        case 404: return TokenToSessionError::accountNotFound;
        default: return TokenToSessionError::unknown;
    }
}

GetConnectionInfoError getConnectionInfoError(const NetworkError& error) {
    switch (error.statusCode().value_or(0)) {
        case 404: return GetConnectionInfoError::unknownEmail;
        case 400: return GetConnectionInfoError::invalidEmail;
        default: return GetConnectionInfoError::unknown;
    }
}

}  // namespace kestrova
