/*
 * Decides whether a URL may be opened by looking at its scheme and host alone; the
 * optional-returning function relies on that test and hands an accepted URL back unchanged.
 */
#include "app/jobdetails/WebLinkPolicy.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/shell/ShellLog.h"

namespace kestrova {

bool isOpenableWebURL(const foundation::URL& url) {
    auto scheme = url.scheme();
    if (!scheme) return false;
    // Lowercases a local copy, so "HTTPS" passes the comparison below while the URL keeps its own
    // spelling.
    std::transform(scheme->begin(), scheme->end(), scheme->begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (*scheme != "http" && *scheme != "https") return false;
    const auto host = url.host();
    return host && !host->empty();
}

std::optional<foundation::URL> openableWebURL(const foundation::URL& url, std::string_view what,
                                              std::string_view source) {
    if (isOpenableWebURL(url)) return url;
    // With no logger the refusal goes unlogged, but the result is still empty.
    if (auto logger = shell_detail::labelledLogger(std::string(source))) {
        logger->warning("Not opening the " + std::string(what) + " " + url.absoluteString() +
                        ": only http and https addresses with a host are opened");
    }
    return std::nullopt;
}

}  // namespace kestrova
