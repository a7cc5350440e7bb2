#pragma once
// Opening an address that came from the server (a company page, a content section, an employer's
// application page): only web pages are opened (see WebAddress.h); anything else is refused with
// a warning in the log, so a bad record can neither open a local file nor hand a link to another app.
#include <optional>
#include <string_view>

#include "app/ui/WebAddress.h"
#include "platform/foundation/URL.h"

namespace kestrova {

// The URL when it may be opened; otherwise nothing, after logging a warning that names `what`
// ("company page", "company content"), the address's scheme (never the address) and `source`,
// the logging type.
std::optional<foundation::URL> openableWebURL(const foundation::URL& url, std::string_view what,
                                              std::string_view source);
// The same rule for a link the record says is an e-mail address: a "mailto:" address is opened too.
std::optional<foundation::URL> openableWebOrMailURL(const foundation::URL& url, std::string_view what,
                                                    std::string_view source);

}  // namespace kestrova
