#include "app/ui/WebLinkPolicy.h"

#include <string>

#include "app/core/ShellLog.h"

namespace kestrova {

std::optional<foundation::URL> openableWebURL(const foundation::URL& url, std::string_view what,
                                              std::string_view source) {
    if (isWebPageAddress(url)) return url;
    // The scheme only: the rest of an address may carry a token or a person's data.
    if (auto logger = shell_detail::labelledLogger(std::string(source))) {
        logger->warning("Not opening the " + std::string(what) + " (scheme \"" + url.scheme().value_or("") +
                        "\"): only http and https addresses with a host are opened");
    }
    return std::nullopt;
}

}  // namespace kestrova
