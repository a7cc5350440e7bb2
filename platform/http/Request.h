#pragma once
// One HTTP request as the session sends it.
#include <string>

#include "platform/foundation/Data.h"
#include "platform/foundation/URL.h"
#include "platform/http/HTTPHeaders.h"

namespace http {

struct Request {
    foundation::URL url;
    std::string method = "GET";
    HTTPHeaders headers;
    foundation::Data body;
    // Seconds without any data moving (connecting included) after which the request fails
    // timed out; an answer that keeps arriving is never cut, however long it takes.
    double timeoutInterval = 60.0;
    // When false, a 3xx answer is the final answer, its Location readable from the headers.
    bool followRedirects = true;

    explicit Request(foundation::URL u) : url(std::move(u)) {}
    bool operator==(const Request&) const = default;
};

}  // namespace http
