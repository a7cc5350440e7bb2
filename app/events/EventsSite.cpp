/*
 * Finds the events site's host and decides, by exact match and without regard to case, whether an
 * address may receive the bearer token. The one-argument form feeds the current settings to the
 * three-argument one, which takes the host and local platform from its arguments.
 */
#include "app/events/EventsSite.h"

#include "clients/Configuration/DeploymentSettings.h"
#include "clients/Configuration/NetworkEnvironment.h"
#include "platform/foundation/TextCase.h"
#include "platform/http/Session.h"

namespace kestrova {

namespace {

std::string lowered(const std::optional<std::string>& text) { return text ? foundation::lowercased(*text) : std::string(); }

}  // namespace

std::string eventsSiteHost() {
    if (auto local = network_environment::platformOverride()) {
        // An override without a host falls back to the deployment setting.
        if (auto host = local->host()) return *host;
    }
    return DeploymentSettings::shared().text("events.siteHost");
}

bool mayCarryBearerToken(const foundation::URL& url, const std::string& siteHost,
                         const std::optional<foundation::URL>& localPlatform) {
    const auto scheme = lowered(url.scheme());
    const auto host = lowered(url.host());
    // A missing host has become an empty string and is refused before any comparison.
    if (host.empty()) return false;
    if (scheme == "https" && !siteHost.empty() && host == foundation::lowercased(siteHost)) return true;
    // The local platform plays the site over plain http on loopback: there, and only on its own
    // origin, the token stays on the machine.
    if (!localPlatform || !http::isLoopbackHost(host)) return false;
    // Ports count here: a local platform on port 8080 doesn't open port 9000 on the same host.
    return (scheme == "http" || scheme == "https") && scheme == lowered(localPlatform->scheme()) &&
           host == lowered(localPlatform->host()) && url.port() == localPlatform->port();
}

bool mayCarryBearerToken(const foundation::URL& url) {
    return mayCarryBearerToken(url, eventsSiteHost(), network_environment::platformOverride());
}

}  // namespace kestrova
