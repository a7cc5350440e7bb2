#include "app/ui/WebLinkPolicy.h"

#include <string>

#include "app/core/ShellLog.h"

namespace kestrova {

std::optional<foundation::URL> openableWebURL(const foundation::URL& url, std::string_view what,
                                              std::string_view source) {
    if (isWebPageAddress(url)) return url;
    if (auto logger = shell_detail::labelledLogger(std::string(source))) {
        logger->warning("Not opening the " + std::string(what) + " " + url.absoluteString() +
                        ": only http and https addresses with a host are opened");
    }
    return std::nullopt;
}

}  // namespace kestrova
