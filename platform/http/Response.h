#pragma once
// An HTTP answer: status, header fields (looked up without regard to case), decoded body and
// the URL that answered (the last one after followed redirects).
#include <optional>
#include <string>

#include "platform/foundation/Data.h"
#include "platform/foundation/URL.h"
#include "platform/http/HTTPHeaders.h"

namespace http {

struct Response {
    int statusCode = 0;
    HTTPHeaders headers;
    foundation::Data body;
    foundation::URL url;

    // The media type of Content-Type, lower-cased and without parameters ("application/json").
    std::optional<std::string> mimeType() const;
    bool operator==(const Response&) const = default;
};

}  // namespace http
