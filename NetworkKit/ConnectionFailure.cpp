/*
 * Sorts failed calls by what they reveal about the request. A failure may carry its status
 * directly or inside a wrapped transport error, so the checks look in both places where both can
 * occur. The categories overlap: a timeout is a connection failure, an unknown outcome and
 * unanswered, while a connection never made is not an unknown outcome.
 */
#include "NetworkKit/ConnectionFailure.h"

#include "NetworkKit/RichErrorResponse.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/http/Error.h"

namespace kestrova {

bool isConnectionFailure(const NetworkError& error) {
    switch (error.kind()) {
        case NetworkError::Kind::invalidStatusCode:
            // 503 gives true and 404 false; a missing status counts as 0 and gives false.
            return error.statusCode().value_or(0) >= 500;
        case NetworkError::Kind::underlying: {
            const auto* transport = error.underlyingError()->as<http::Error>();
            // The wrapped error may be of another type than http::Error, and then nothing is known
            // about the connection.
            if (!transport) return false;
            switch (transport->kind()) {
                case http::Error::Kind::timedOut:
                case http::Error::Kind::cannotConnect:
                case http::Error::Kind::connectionLost:
                    return true;
                case http::Error::Kind::unacceptableStatusCode:
                    return transport->statusCode().value_or(0) >= 500;
                default:
                    return false;
            }
        }
        case NetworkError::Kind::decodingFailed:
        case NetworkError::Kind::unknown:
            return false;
    }
    return false;
}

bool isUnknownOutcome(const NetworkError& error) {
    if (error.kind() != NetworkError::Kind::underlying) return false;
    const auto* transport = error.underlyingError()->as<http::Error>();
    // Narrower than isConnectionFailure: cannotConnect is left out because the request never
    // reached the server.
    return transport &&
           (transport->kind() == http::Error::Kind::timedOut || transport->kind() == http::Error::Kind::connectionLost);
}

bool isUnanswered(const NetworkError& error) {
    // Covers timeouts, lost connections and 5xx in either form, which leaves only 429 to look for
    // below.
    if (isConnectionFailure(error) || error.isRefreshUnanswered()) return true;
    if (error.statusCode() == 429) return true;
    if (error.kind() != NetworkError::Kind::underlying) return false;
    const auto* transport = error.underlyingError()->as<http::Error>();
    // The same 429 as above, but reported by the transport layer, where it is found only in the
    // wrapped error.
    return transport && transport->kind() == http::Error::Kind::unacceptableStatusCode && transport->statusCode() == 429;
}

bool isIdempotencyKeyReused(const NetworkError& error) {
    const Response* response = error.response();
    // The status is checked first, so bodies of other failures are not parsed.
    if (!response || response->statusCode != 422) return false;
    try {
        const auto body = coding::JSONDecoder().decode<RichErrorResponse>(response->data.toString());
        // Tests for an empty list before front(), which needs an element. Only the first detail is
        // looked at.
        return !body.details().empty() && body.details().front().code() == "idempotency_key";
    } catch (const std::exception&) {
        // A 422 whose body is not a rich error is an ordinary refusal, not a reused key.
        return false;
    }
}

}  // namespace kestrova
