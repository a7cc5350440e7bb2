#pragma once
// One HTTP request as the session sends it.
#include <map>
#include <string>

#include "platform/foundation/Data.h"
#include "platform/foundation/URL.h"
#include "platform/http/HTTPHeaders.h"

namespace http {

// How long a request waits without any data moving before it fails timed out, unless its sender
// sets its own: the longest the server may still be at work on a call the client gave up.
inline constexpr double kDefaultTimeoutInterval = 60.0;

struct Request {
    foundation::URL url;
    std::string method = "GET";
    HTTPHeaders headers;
    foundation::Data body;
    // Seconds without any data moving (connecting included) after which the request fails
    // timed out; an answer that keeps arriving is never cut, however long it takes.
    double timeoutInterval = kDefaultTimeoutInterval;
    // When false, a 3xx answer is the final answer, its Location readable from the headers.
    bool followRedirects = true;
    // When false, the cookies its answers set (redirects' included) are not stored: the caller
    // stores those of the final answer itself, once it knows they are still wanted.
    bool storesCookies = true;

    // Never sent: what an interceptor notes about the attempt it adapted (whose session it left
    // in) and reads again when the answer asks for a retry. Kept through redirects. Not part of
    // the request's identity: two requests that differ only by their notes are the same request.
    std::map<std::string, std::string> notes;

    explicit Request(foundation::URL u) : url(std::move(u)) {}
    bool operator==(const Request& other) const {
        return url == other.url && method == other.method && headers == other.headers && body == other.body &&
               timeoutInterval == other.timeoutInterval && followRedirects == other.followRedirects &&
               storesCookies == other.storesCookies;
    }
};

}  // namespace http
