#pragma once
// Why a request produced no acceptable answer.
#include <optional>
#include <stdexcept>
#include <string>

namespace http {

class Error : public std::runtime_error {
public:
    enum class Kind {
        cancelled,
        timedOut,
        cannotConnect,           // no route, refused, name not resolved
        connectionLost,          // the peer went away before the answer was complete
        insecureTransport,       // plain http to a host other than loopback; nothing was sent
        secureConnectionFailed,  // TLS handshake or certificate verification failed
        tooManyRedirects,
        invalidURL,
        unacceptableStatusCode,  // validation: statusCode() holds the code
        unacceptableContentType, // validation: contentType() holds the answer's type, if any
        other,
    };

    Error(Kind kind, std::string message, std::optional<int> statusCode = std::nullopt,
          std::optional<std::string> contentType = std::nullopt);

    Kind kind() const { return kind_; }
    std::optional<int> statusCode() const { return statusCode_; }
    std::optional<std::string> contentType() const { return contentType_; }
    bool isValidationFailure() const {
        return kind_ == Kind::unacceptableStatusCode || kind_ == Kind::unacceptableContentType;
    }

private:
    Kind kind_;
    std::optional<int> statusCode_;
    std::optional<std::string> contentType_;
};

const char* toString(Error::Kind kind);

}  // namespace http
