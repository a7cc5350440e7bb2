/*
 * Derives an error's kind from which alternative its payload holds, and its text, status and
 * equality from that kind and payload.
 */
#include "NetworkKit/NetworkError.h"

namespace kestrova {

// The text is built once, here, so the noexcept what() only hands out a stored string: a 404 gives
// "NetworkError.invalidStatusCode(404)".
NetworkError::NetworkError(Payload payload) : payload_(std::move(payload)) {
    switch (kind()) {
        case Kind::invalidStatusCode:
            description_ = "NetworkError.invalidStatusCode(" + std::to_string(response()->statusCode) + ")";
            break;
        case Kind::decodingFailed:
            description_ = std::string("NetworkError.decodingFailed: ") + decodingFail()->what();
            break;
        case Kind::underlying:
            description_ = "NetworkError.underlying: " + underlyingError()->description();
            break;
        case Kind::unknown:
            description_ = "NetworkError.unknown";
            break;
    }
}

NetworkError::Kind NetworkError::kind() const {
    // These are positions in Payload, so reordering its alternatives means changing the cases; 0,
    // the monostate, falls to unknown.
    switch (payload_.index()) {
        case 1: return Kind::invalidStatusCode;
        case 2: return Kind::decodingFailed;
        case 3: return Kind::underlying;
        default: return Kind::unknown;
    }
}

std::optional<int> NetworkError::statusCode() const {
    if (const auto* r = response()) return r->statusCode;
    return std::nullopt;
}

bool NetworkError::operator==(const NetworkError& other) const {
    if (kind() != other.kind()) return false;
    // The kinds match, so neither pointer is null. The refresh-unanswered mark is not compared.
    if (kind() == Kind::invalidStatusCode) return *response() == *other.response();
    return true;
}

}  // namespace kestrova
