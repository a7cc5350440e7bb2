#include "NavigationRouter/RouterLogging.h"

namespace kestrova::router_detail {

std::string describe(const foundation::URLComponents& components) {
    // No user, password, query or fragment: that is where sign-in codes and tokens travel.
    std::string text = components.scheme().value_or("") + ":";
    if (const auto& host = components.percentEncodedHost()) {
        text += "//" + *host;
        if (const auto& port = components.port()) text += ":" + std::to_string(*port);
    }
    return text + components.percentEncodedPath();
}

std::string describe(const foundation::URL& url) {
    if (const auto components = foundation::URLComponents::fromString(url.absoluteString())) return describe(*components);
    return url.scheme().value_or("") + ":";
}

}  // namespace kestrova::router_detail
