/*
 * Joins site root, language code and path into page addresses, reading the settings anew on every
 * call.
 */
#include "app/auth/WebSiteLinks.h"

#include "app/core/AppEnvironment.h"
#include "clients/Configuration/DeploymentSettings.h"
#include "clients/Configuration/NetworkEnvironment.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

std::string webSiteRootURL() {
    // The setting wins; under the local platform the site is the local server's.
    std::string root = DeploymentSettings::shared().value("website.rootURL").value_or("");
    // An empty setting counts as a missing one and falls through to the local platform, then to
    // the public site.
    if (root.empty()) {
        const auto local = network_environment::platformOverride();
        root = local ? local->absoluteString() : std::string("https://www.kestrova.com/");
    }
    if (root.empty() || root.back() != '/') root += '/';
    return root;
}

// No separator is added before the path, so it must begin with "/": "en" and "/about/cookies" give
// "en/about/cookies" after the root.
std::string webSitePage(const std::string& path) {
    const auto& localization = AppEnvironment::current().localization;
    const std::string language(rawValue(localization->language()));
    return webSiteRootURL() + language + path;
}

}  // namespace kestrova
