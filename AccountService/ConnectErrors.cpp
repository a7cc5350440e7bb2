/*
 * Sorts failed account calls into a few error kinds that a caller can switch on, and gives each
 * kind a fixed text. Both constructors start at unknown and leave it only for a failure they
 * recognise: the token call goes by the error word inside a 400 body, token-to-session by the
 * status code alone. The texts from what and describe are built from kinds and status codes, so
 * nothing out of a response body reaches them. The RichErrorResponse decoders stand apart from
 * this and just read a body's fields.
 */
#include "AccountService/ConnectErrors.h"

#include "platform/coding/JSONDecoder.h"

namespace kestrova {

namespace {

struct OAuthErrorBody {
    std::string error;
    static OAuthErrorBody decode(const coding::Decoder& decoder) {
        return {decoder.container().decode<std::string>("error")};
    }
};

}  // namespace

AuthenticateError::AuthenticateError(const NetworkError& error) : kind_(Kind::unknown) {
    const Response* response = error.response();
    // With no response, or any status but 400, the kind stays unknown and the body is not parsed:
    // a 401 whose body says invalid_client still ends as unknown.
    if (response == nullptr || response->statusCode != 400) return;
    try {
        const auto body = coding::JSONDecoder().decode<OAuthErrorBody>(response->data.toString());
        // The match is exact and case-sensitive; a word outside these four takes no branch and
        // leaves unknown in place.
        if (body.error == "invalid_client") kind_ = Kind::invalidClient;
        else if (body.error == "account_locked") kind_ = Kind::accountLocked;
        else if (body.error == "account_not_found") kind_ = Kind::accountNotFound;
        else if (body.error == "invalid_password") kind_ = Kind::invalidPassword;
    } catch (const std::exception&) {
        kind_ = Kind::unknown;
    }
}

const char* AuthenticateError::what() const noexcept {
    switch (kind_) {
    case Kind::invalidClient: return "AuthenticateError.invalidClient";
    case Kind::accountLocked: return "AuthenticateError.accountLocked";
    case Kind::accountNotFound: return "AuthenticateError.accountNotFound";
    case Kind::invalidPassword: return "AuthenticateError.invalidPassword";
    case Kind::unknown: break;
    }
    return "AuthenticateError.unknown";
}

TokenToSessionError::TokenToSessionError(const NetworkError& error) : kind_(Kind::unknown) {
    // A failure without a status counts as 0, which no case matches, so it ends as unknown just as
    // a 500 does.
    switch (error.statusCode().value_or(0)) {
    case 423: kind_ = Kind::unconfirmedAccount; break;
    case 401: kind_ = Kind::unkownToken; break;
    case 404: kind_ = Kind::accountNotFound; break;
    default: break;
    }
}

const char* TokenToSessionError::what() const noexcept {
    switch (kind_) {
    case Kind::unkownToken: return "TokenToSessionError.unkownToken";
    case Kind::accountNotFound: return "TokenToSessionError.accountNotFound";
    case Kind::unconfirmedAccount: return "TokenToSessionError.unconfirmedAccount";
    case Kind::unknown: break;
    }
    return "TokenToSessionError.unknown";
}

RichErrorResponse::ChildError RichErrorResponse::ChildError::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // Filled by position: both fields are strings, so swapping the two reads would still compile
    // and exchange code and description.
    return {c.decode<std::string>("code"), c.decode<std::string>("description")};
}

RichErrorResponse RichErrorResponse::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    return {c.decode<std::string>("error"), c.decode<std::vector<ChildError>>("details")};
}

std::string describe(const NetworkError& error) {
    switch (error.kind()) {
    case NetworkError::Kind::invalidStatusCode:
        // A 404 gives "invalidStatusCode(404)"; a missing status prints as 0.
        return "invalidStatusCode(" + std::to_string(error.statusCode().value_or(0)) + ")";
    case NetworkError::Kind::decodingFailed: return "decodingFailed";
    case NetworkError::Kind::underlying: return "underlying";
    case NetworkError::Kind::unknown: break;
    }
    return "unknown";
}

}  // namespace kestrova
