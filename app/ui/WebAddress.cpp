/*
 * Classifies a URL by its scheme, compared in lower case because schemes are case-insensitive, and
 * for web pages also by whether it names a host.
 */
#include "app/ui/WebAddress.h"

#include "platform/foundation/TextCase.h"

namespace kestrova {

bool isWebPageAddress(const foundation::URL& url) {
    const auto scheme = url.scheme();
    if (!scheme) return false;
    const auto lower = foundation::lowercased(*scheme);
    if (lower != "http" && lower != "https") return false;
    const auto host = url.host();
    // A missing host and an empty one are refused alike.
    return host && !host->empty();
}

bool isMailAddress(const foundation::URL& url) {
    const auto scheme = url.scheme();
    return scheme && foundation::lowercased(*scheme) == "mailto";
}

}  // namespace kestrova
