#pragma once
// The host of the platform's own events web site (the deployment setting "events.siteHost"; the
// local platform server's host when KESTROVA_PLATFORM_URL points the app at one).
#include <string>

namespace kestrova {

std::string eventsSiteHost();

}  // namespace kestrova
