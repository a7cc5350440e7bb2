/*
 * Composes the what() text once, at construction, so that what() can be noexcept and just return a
 * pointer into the stored string, valid as long as the error is neither changed nor destroyed.
 */
#include "clients/KeychainClient/KeychainAccessorError.h"

namespace kestrova {

namespace {
const char* kindText(KeychainAccessorError::Kind kind) {
    switch (kind) {
        case KeychainAccessorError::Kind::unhandledError: return "unhandledError";
        case KeychainAccessorError::Kind::serializationFailed: return "serializationFailed";
        case KeychainAccessorError::Kind::deserializationFailed: return "deserializationFailed";
        case KeychainAccessorError::Kind::unknown: return "unknown";
        case KeychainAccessorError::Kind::noData: return "noData";
        case KeychainAccessorError::Kind::signInChanged: return "signInChanged";
    }
    return "unknown";
}
}  // namespace

KeychainAccessorError::KeychainAccessorError(Kind kind, std::string message)
    : kind_(kind), message_(std::move(message)) {
    description_ = std::string("KeychainAccessorError.") + kindText(kind_);
    // Reads the member, since the parameter has been moved from. A message "denied" gives
    // "KeychainAccessorError.unhandledError: denied".
    if (!message_.empty()) description_ += ": " + message_;
}

}  // namespace kestrova
