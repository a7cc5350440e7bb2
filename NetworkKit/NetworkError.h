#pragma once
// Every failure of the network client.
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "NetworkKit/DecodingFail.h"
#include "NetworkKit/Response.h"
#include "platform/foundation/AnyError.h"

namespace kestrova {

class NetworkError : public std::exception {
public:
    enum class Kind {
        invalidStatusCode,  // a status outside 200 to 299; the answer is kept
        decodingFailed,     // the body did not decode into the caller's record
        underlying,         // the HTTP client failed otherwise; its error is kept
        unknown,            // neither an answer nor an error, or an unexpected error
    };

    static NetworkError invalidStatusCode(Response response) { return NetworkError(std::move(response)); }
    static NetworkError decodingFailed(DecodingFail fail) { return NetworkError(std::move(fail)); }
    static NetworkError underlying(foundation::AnyError error) { return NetworkError(std::move(error)); }
    static NetworkError unknown() { return NetworkError(std::monostate{}); }

    Kind kind() const;
    // The payload of each case, or null for the other cases.
    const Response* response() const { return std::get_if<Response>(&payload_); }
    const DecodingFail* decodingFail() const { return std::get_if<DecodingFail>(&payload_); }
    const foundation::AnyError* underlyingError() const { return std::get_if<foundation::AnyError>(&payload_); }
    // The status of invalidStatusCode.
    std::optional<int> statusCode() const;

    // A 401 whose token refresh found no answer (no connection, a time-out, a server fault of the
    // account service): the call was not refused for what it asked, nothing was said about it.
    NetworkError refreshFoundNoAnswer() && {
        refreshUnanswered_ = true;
        return std::move(*this);
    }
    bool isRefreshUnanswered() const { return refreshUnanswered_; }

    // invalidStatusCode by their responses; any two decodingFailed, any two underlying and two
    // unknown are equal; different cases never are.
    bool operator==(const NetworkError& other) const;

    const char* what() const noexcept override { return description_.c_str(); }

private:
    using Payload = std::variant<std::monostate, Response, DecodingFail, foundation::AnyError>;
    explicit NetworkError(Payload payload);
    Payload payload_;
    std::string description_;
    bool refreshUnanswered_ = false;
};

}  // namespace kestrova
