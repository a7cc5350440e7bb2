#pragma once
// Addresses of the platform's web site that the sign-in and consent screens link to.
#include <string>

namespace kestrova {

// The web site's root, ending in "/": the deployment setting "website.rootURL", else the local
// platform's server when KESTROVA_PLATFORM_URL points at one, else the public site.
std::string webSiteRootURL();
// The root, the current language's two-letter code, then the path ("/about/cookies").
std::string webSitePage(const std::string& path);

}  // namespace kestrova
