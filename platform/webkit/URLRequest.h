#pragma once
// A request a web view loads: what a page asks for (a link, a form) or what a screen hands it.
#include <optional>
#include <string>

#include "platform/foundation/Data.h"
#include "platform/foundation/URL.h"
#include "platform/http/HTTPHeaders.h"

namespace webkit {

struct URLRequest {
    enum class CachePolicy { useProtocolCachePolicy, reloadIgnoringLocalCacheData, returnCacheDataElseLoad };

    // Absent for a request made without one (the platform allows it; policies then cancel).
    std::optional<foundation::URL> url;
    std::string httpMethod = "GET";
    http::HTTPHeaders allHTTPHeaderFields;
    foundation::Data httpBody;
    CachePolicy cachePolicy = CachePolicy::useProtocolCachePolicy;
    // Seconds for the whole exchange of each hop.
    double timeoutInterval = 60.0;

    URLRequest() = default;
    explicit URLRequest(foundation::URL u, CachePolicy policy = CachePolicy::useProtocolCachePolicy,
                        double timeout = 60.0)
        : url(std::move(u)), cachePolicy(policy), timeoutInterval(timeout) {}

    bool operator==(const URLRequest&) const = default;
};

}  // namespace webkit
