/*
 * Filters URLs before they are opened: an accepted URL is returned unchanged, and a rejected one
 * goes through refuse(), which logs a warning and yields the empty result. The two public
 * functions differ only in whether mail addresses pass.
 */
#include "app/ui/WebLinkPolicy.h"

#include <string>

#include "app/core/ShellLog.h"

namespace kestrova {

namespace {

// Returns std::nullopt_t so that a caller can log and return its empty optional in one statement.
// Without a logger the URL is still refused, just silently.
std::nullopt_t refuse(const foundation::URL& url, std::string_view what, std::string_view source,
                      std::string_view rule) {
    // The scheme only: the rest of an address may carry a token, a passcode or a person's data.
    if (auto logger = shell_detail::labelledLogger(std::string(source))) {
        // A URL without a scheme is logged as scheme "".
        logger->warning("Not opening the " + std::string(what) + " (scheme \"" + url.scheme().value_or("") +
                        "\"): " + std::string(rule));
    }
    return std::nullopt;
}

}  // namespace

std::optional<foundation::URL> openableWebURL(const foundation::URL& url, std::string_view what,
                                              std::string_view source) {
    if (isWebPageAddress(url)) return url;
    return refuse(url, what, source, "only http and https addresses with a host are opened");
}

std::optional<foundation::URL> openableWebOrMailURL(const foundation::URL& url, std::string_view what,
                                                    std::string_view source) {
    if (isWebPageAddress(url) || isMailAddress(url)) return url;
    return refuse(url, what, source, "only http and https addresses with a host, and mailto addresses, are opened");
}

}  // namespace kestrova
