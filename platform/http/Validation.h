#pragma once
// Response validation: the status range first, then, for a non-empty body, a media type the
// request's Accept header admits. The first failing check decides the error.
#include <optional>

#include "platform/http/Error.h"
#include "platform/http/Request.h"
#include "platform/http/Response.h"

namespace http {

struct Validation {
    bool checkStatus = true;
    int minimumStatus = 200;
    int maximumStatus = 299;
    bool checkContentType = true;

    static Validation standard() { return {}; }
    static Validation none() { return {false, 200, 299, false}; }
};

std::optional<Error> validate(const Request& request, const Response& response, const Validation& validation);
// Whether the media type is admitted by an Accept header value ("a/b, c/*;q=0.5, */*").
bool acceptAdmits(const std::string& acceptHeader, const std::string& mimeType);

}  // namespace http
