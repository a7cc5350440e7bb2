/*
 * Turns network failures into the account service's error kinds and gives those kinds their texts.
 * The constructors start from unknown and narrow the kind by status code or, for sign-up, by the
 * response body. Whether the outcome is unknown and whether the request went unanswered are
 * recorded beside the kind, so an error of kind unknown can still carry either fact.
 */
#include "AccountService/AccountErrors.h"

#include "NetworkKit/ConnectionFailure.h"
#include "NetworkKit/RichErrorResponse.h"
#include "platform/coding/JSONDecoder.h"

namespace kestrova {

// Returns string literals, so the pointer outlives the error object. There is no default case: a
// kind added without its own case falls through to the last return and reads as unknown.
const char* RetrieveSessionError::what() const noexcept {
    switch (kind_) {
    case Kind::getToken: return "RetrieveSessionError.getToken";
    case Kind::tokenToSession: return "RetrieveSessionError.tokenToSession";
    case Kind::keychain: return "RetrieveSessionError.keychain";
    case Kind::stateMismatch: return "RetrieveSessionError.stateMismatch";
    case Kind::userinfoFailed: return "RetrieveSessionError.userinfoFailed";
    case Kind::unknown: break;
    }
    return "RetrieveSessionError.unknown";
}

UpdateSessionError::UpdateSessionError(const NetworkError& error)
    : kind_(Kind::unknown), unknownOutcome_(kestrova::isUnknownOutcome(error)), unanswered_(kestrova::isUnanswered(error)) {
    // A failure without a status code becomes 0, which matches no case and leaves the kind
    // unknown.
    switch (error.statusCode().value_or(0)) {
    case 423: kind_ = Kind::unconfirmedAccount; break;
    case 403: kind_ = Kind::forbidden; break;
    default: break;
    }
}

const char* UpdateSessionError::what() const noexcept {
    switch (kind_) {
    case Kind::forbidden: return "UpdateSessionError.forbidden";
    case Kind::unconfirmedAccount: return "UpdateSessionError.unconfirmedAccount";
    case Kind::tokenError: return "UpdateSessionError.tokenError";
    case Kind::unknown: break;
    }
    return "UpdateSessionError.unknown";
}

AccountServiceError AccountServiceError::ofChange(const NetworkError& error) {
    // Tested before the status code, so a change that may have taken effect is not reported as not
    // found or as a plain unknown error.
    if (kestrova::isUnknownOutcome(error)) return unknownOutcome();
    // An empty optional never equals 404, so a failure without a status code maps to unknown.
    AccountServiceError mapped = error.statusCode() == 404 ? notFound() : unknown();
    // The factories take no network error, so the flag is added to the mapped value afterwards.
    mapped.unanswered_ = kestrova::isUnanswered(error);
    return mapped;
}

// Reads the kind from the error code in the response body, not from the status code. Without a
// response, without details or with a code not listed here, the kind stays unknown, while the two
// outcome flags are already set.
SignUpError::SignUpError(const NetworkError& error) : kind_(Kind::unknown), unknownOutcome_(kestrova::isUnknownOutcome(error)), unanswered_(kestrova::isUnanswered(error)) {
    const Response* response = error.response();
    if (response == nullptr) return;
    try {
        // Keys as written: the body's keys are single words, no conversion is wanted.
        const auto body = coding::JSONDecoder().decode<RichErrorResponse>(response->data.toString());
        if (body.details().empty()) return;
        // Only the first detail counts: codes "password" then "base" give invalidPassword. The
        // check above is needed because front() on an empty list is undefined.
        const std::string& code = body.details().front().code();
        if (code == "year_of_graduation") kind_ = Kind::invalidYearOfGraduation;
        else if (code == "base") kind_ = Kind::invalidEmail;
        else if (code == "password") kind_ = Kind::invalidPassword;
    } catch (const std::exception&) {
        // A body that is not JSON or has another shape makes the decoder throw. Letting that
        // escape the constructor would replace the sign-up error with a decoding error.
        kind_ = Kind::unknown;
    }
}

const char* SignUpError::what() const noexcept {
    switch (kind_) {
    case Kind::keychain: return "SignUpError.keychain";
    case Kind::tokenToSession: return "SignUpError.tokenToSession";
    case Kind::invalidYearOfGraduation: return "SignUpError.invalidYearOfGraduation";
    case Kind::invalidEmail: return "SignUpError.invalidEmail";
    case Kind::invalidPassword: return "SignUpError.invalidPassword";
    case Kind::keptAsFirstSent: return "SignUpError.keptAsFirstSent";
    case Kind::unknown: break;
    }
    return "SignUpError.unknown";
}

SendConfirmationEmailError::SendConfirmationEmailError(const NetworkError& error)
    : kind_(Kind::unknown), unknownOutcome_(kestrova::isUnknownOutcome(error)), unanswered_(kestrova::isUnanswered(error)) {
    // 429 and 400 are told apart; another status, such as 500, stays unknown.
    switch (error.statusCode().value_or(0)) {
    case 429: kind_ = Kind::rateLimited; break;
    case 400: kind_ = Kind::invalidToken; break;
    default: break;
    }
}

const char* SendConfirmationEmailError::what() const noexcept {
    switch (kind_) {
    case Kind::rateLimited: return "SendConfirmationEmailError.rateLimited";
    case Kind::invalidToken: return "SendConfirmationEmailError.invalidToken";
    case Kind::unknown: break;
    }
    return "SendConfirmationEmailError.unknown";
}

std::string describe(const NetworkError& error) {
    switch (error.kind()) {
    case NetworkError::Kind::invalidStatusCode:
        // Only this kind carries its number: status 404 gives "invalidStatusCode(404)", and a
        // missing status prints as 0.
        return "invalidStatusCode(" + std::to_string(error.statusCode().value_or(0)) + ")";
    case NetworkError::Kind::decodingFailed: return "decodingFailed";
    case NetworkError::Kind::underlying: return "underlying";
    case NetworkError::Kind::unknown: break;
    }
    return "unknown";
}

// The text matches the enumerator letter for letter, "unkownToken" included, so a search for it
// needs that spelling.
std::string describe(TokenToSessionError error) {
    switch (error) {
    case TokenToSessionError::unkownToken: return "unkownToken";
    case TokenToSessionError::accountNotFound: return "accountNotFound";
    case TokenToSessionError::unconfirmedAccount: return "unconfirmedAccount";
    case TokenToSessionError::unknown: break;
    }
    return "unknown";
}

}  // namespace kestrova
