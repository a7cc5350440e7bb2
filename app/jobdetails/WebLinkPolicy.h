#pragma once
// Addresses that come from the server (a company page, a content section, an employer's
// application page) are opened in the in-app browser only when they are web addresses: http or
// https with a host. Anything else (a custom scheme, a file, a bare path) is refused with a
// warning in the log, so a bad record can neither open a local file nor hand a link to another app.
#include <optional>
#include <string_view>

#include "platform/foundation/URL.h"

namespace kestrova {

// True for "http" or "https" (any case) with a non-empty host.
bool isOpenableWebURL(const foundation::URL& url);

// The URL when it may be opened; otherwise nothing, after logging a warning that names `what`
// ("company page", "company content") and `source`, the logging type.
std::optional<foundation::URL> openableWebURL(const foundation::URL& url, std::string_view what,
                                              std::string_view source);

}  // namespace kestrova
