#pragma once
// The host of the platform's own events web site (the deployment setting "events.siteHost"; the
// local platform server's host when KESTROVA_PLATFORM_URL points the app at one), and the one rule
// for where the student's bearer token may go.
#include <optional>
#include <string>

#include "platform/foundation/URL.h"

namespace kestrova {

std::string eventsSiteHost();

// Whether a request to this address may carry the student's bearer token: https on the events
// site's host, or the local platform server itself (its scheme, host and port) on a loopback
// host. Plain http anywhere else never does, even on the events site's host: the token would
// travel in clear.
bool mayCarryBearerToken(const foundation::URL& url);
// The same rule against a given site host and local platform (the app passes its settings).
bool mayCarryBearerToken(const foundation::URL& url, const std::string& siteHost,
                         const std::optional<foundation::URL>& localPlatform);

}  // namespace kestrova
