/*
 * Builds the client's exception, whose text goes to the runtime_error base while kind, status code
 * and content type stay as separate fields, and names each kind.
 */
#include "platform/http/Error.h"

namespace http {

Error::Error(Kind kind, std::string message, std::optional<int> statusCode, std::optional<std::string> contentType)
    : std::runtime_error(std::move(message)), kind_(kind), statusCode_(statusCode), contentType_(std::move(contentType)) {}

// Returns string literals, so the pointer stays valid and is not freed.
const char* toString(Error::Kind kind) {
    switch (kind) {
    case Error::Kind::cancelled: return "cancelled";
    case Error::Kind::timedOut: return "timedOut";
    case Error::Kind::cannotConnect: return "cannotConnect";
    case Error::Kind::connectionLost: return "connectionLost";
    case Error::Kind::insecureTransport: return "insecureTransport";
    case Error::Kind::secureConnectionFailed: return "secureConnectionFailed";
    case Error::Kind::tooManyRedirects: return "tooManyRedirects";
    case Error::Kind::invalidURL: return "invalidURL";
    case Error::Kind::unacceptableStatusCode: return "unacceptableStatusCode";
    case Error::Kind::unacceptableContentType: return "unacceptableContentType";
    case Error::Kind::other: return "other";
    }
    // Reached only by a value outside the cases; without a default label, compilers can warn about
    // an unhandled kind.
    return "other";
}

}  // namespace http
