#include "NavigationRouter/RouterLogging.h"

namespace kestrova::router_detail {

std::string describe(const foundation::URLComponents& components) {
    // No user, password, query or fragment: that is where sign-in codes and tokens travel.
    std::string text = components.scheme().value_or("") + ":";
    if (const auto& host = components.percentEncodedHost()) {
        // Appended piece by piece: GCC 12 at -O3 misreads `"//" + std::string` inlined here as an
        // overlapping copy and warns.
        text.append("//").append(*host);
        if (const auto& port = components.port()) text.append(":").append(std::to_string(*port));
    }
    text.append(components.percentEncodedPath());
    return text;
}

std::string describe(const foundation::URL& url) {
    if (const auto components = foundation::URLComponents::fromString(url.absoluteString())) return describe(*components);
    return url.scheme().value_or("") + ":";
}

}  // namespace kestrova::router_detail
