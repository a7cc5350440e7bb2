#include "NavigationRouter/RouterLogging.h"

namespace kestrova::router_detail {

std::string describe(const foundation::URLComponents& components) {
    if (auto text = components.string()) return *text;
    // Parts that cannot form a URL are still worth seeing in the log.
    std::string text = components.scheme().value_or("") + "://" + components.percentEncodedHost().value_or("") +
                       components.percentEncodedPath();
    if (auto query = components.percentEncodedQuery()) text += "?" + *query;
    return text;
}

}  // namespace kestrova::router_detail
