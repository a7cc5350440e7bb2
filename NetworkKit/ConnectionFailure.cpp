#include "NetworkKit/ConnectionFailure.h"

#include "platform/http/Error.h"

namespace kestrova {

bool isConnectionFailure(const NetworkError& error) {
    switch (error.kind()) {
        case NetworkError::Kind::invalidStatusCode:
            return error.statusCode().value_or(0) >= 500;
        case NetworkError::Kind::underlying: {
            const auto* http = error.underlyingError()->as<http::Error>();
            if (!http) return false;
            switch (http->kind()) {
                case http::Error::Kind::timedOut:
                case http::Error::Kind::cannotConnect:
                case http::Error::Kind::connectionLost:
                    return true;
                case http::Error::Kind::unacceptableStatusCode:
                    return http->statusCode().value_or(0) >= 500;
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

}  // namespace kestrova
