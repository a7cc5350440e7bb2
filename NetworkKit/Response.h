#pragma once
// The raw answer of a call, and the payload of NetworkError::invalidStatusCode.
#include <memory>
#include <optional>

#include "platform/foundation/Data.h"
#include "platform/http/Request.h"
#include "platform/http/Response.h"

namespace kestrova {

struct Response {
    Response(int statusCode, foundation::Data data, std::optional<http::Request> request,
             std::shared_ptr<const http::Response> response)
        : data(std::move(data)), statusCode(statusCode), request(std::move(request)), response(std::move(response)) {}

    // Empty when the answer had no body.
    foundation::Data data;
    int statusCode;
    // As last sent, after adaptation.
    std::optional<http::Request> request;
    // The HTTP answer with its header fields.
    std::shared_ptr<const http::Response> response;

    // Bodies, status codes and requests equal; the HTTP answers the same object (or both absent).
    bool operator==(const Response& other) const {
        return data == other.data && statusCode == other.statusCode && request == other.request &&
               response == other.response;
    }
};

// Part of the client's vocabulary for uploads; nothing produces one.
class UploadResponse {
public:
    static UploadResponse uploaded(Response response) { return UploadResponse(std::move(response), nullptr); }
    // The fraction of the transfer done, shared as the platform's progress object is.
    static UploadResponse progress(std::shared_ptr<const double> fractionCompleted) {
        return UploadResponse(std::nullopt, std::move(fractionCompleted));
    }
    const std::optional<Response>& response() const { return response_; }
    const std::shared_ptr<const double>& progressObject() const { return progress_; }
    bool operator==(const UploadResponse& other) const {
        return response_ == other.response_ && progress_ == other.progress_;
    }

private:
    UploadResponse(std::optional<Response> response, std::shared_ptr<const double> progress)
        : response_(std::move(response)), progress_(std::move(progress)) {}
    std::optional<Response> response_;
    std::shared_ptr<const double> progress_;
};

}  // namespace kestrova
