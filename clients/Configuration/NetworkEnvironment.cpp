/*
 * Maps an environment to its base URLs, domains and client credentials. Base URLs go through
 * base(), which asks for the override first and falls back to the compiled table; client ids and
 * siteDomain() ignore the override. Secrets are looked up in the shared deployment settings, so
 * the first request for one may load the settings file.
 */
#include "clients/Configuration/NetworkEnvironment.h"

#include <cstdlib>

#include "clients/Configuration/DeploymentSettings.h"

namespace kestrova::network_environment {
namespace {

// Both tables below fill these fields by position, so a reordered or inserted field must be
// matched in each. The cookie domain has a leading dot and no scheme, unlike the URLs.
struct Hosts {
    std::string_view connect, gateway, web, innovationTools, unleash, cookieDomain, clientId;
};

constexpr Hosts kStaging{"https://connect.kestrova-staging.com", "https://api.kestrova-staging.com",
                         "https://www.kestrova-staging.com", "https://tests.kestrova-staging.com",
                         "https://flags.kestrova-staging.com", ".kestrova-staging.com",
                         "5f0c2d1e-8a3b-4c7d-9e2f-1a6b3c8d4e70"};
constexpr Hosts kProduction{"https://connect.kestrova.com", "https://api.kestrova.com", "https://www.kestrova.com",
                            "https://tests.kestrova.com", "https://flags.kestrova.com", ".kestrova.com",
                            "b7e4a913-2c5d-4f86-a0b1-9d3e7c2f5a18"};
// Not secret, and the same for both environments; no request sends it.
constexpr std::string_view kKestrovaClientId = "3f9a6c0e1b7d4a2f8e5c9b0d6a1f3e7c2b8d4f0a9e6c1b5d7a3f2e8c0b4d6a9f";

// Anything but staging maps to production, here and in rawValue(); a further environment needs its
// own branch in both.
const Hosts& hosts(NetworkEnvironment environment) {
    return environment == NetworkEnvironment::staging ? kStaging : kProduction;
}

// Dereferences the parse result unchecked, so it is only for the compiled-in addresses, which must
// parse.
foundation::URL url(std::string_view text) { return *foundation::URL::fromString(text); }

// The member pointer picks the table column: staging with &Hosts::gateway gives the staging API
// address. Under an override the column no longer matters, and all bases become the same URL.
foundation::URL base(NetworkEnvironment environment, std::string_view Hosts::*member) {
    if (auto override = platformOverride()) return *override;
    return url(hosts(environment).*member);
}

}  // namespace

std::optional<foundation::URL> platformOverride() {
    const char* value = std::getenv("KESTROVA_PLATFORM_URL");
    // An empty variable counts as unset.
    if (value == nullptr || *value == 0) return std::nullopt;
    std::string text(value);
    while (!text.empty() && text.back() == '/') text.pop_back();
    // Trailing slashes are gone by now, so a value ending in "//" loses both. Text that does not
    // parse gives no override, and the compiled hosts apply.
    return foundation::URL::fromString(text);
}

std::optional<std::string> localPlatformSiteDomain() {
    // Checked first, so without an override the settings are not consulted at all.
    if (!platformOverride()) return std::nullopt;
    auto domain = DeploymentSettings::shared().value("localPlatform.siteDomain");
    if (!domain || domain->empty()) return std::nullopt;
    return domain;
}

std::string_view rawValue(NetworkEnvironment environment) {
    return environment == NetworkEnvironment::staging ? "staging" : "production";
}

std::optional<NetworkEnvironment> fromRawValue(std::string_view raw) {
    if (raw == "staging") return NetworkEnvironment::staging;
    if (raw == "production") return NetworkEnvironment::production;
    return std::nullopt;
}

foundation::URL connectBaseURL(NetworkEnvironment environment) { return base(environment, &Hosts::connect); }
foundation::URL apiGateway(NetworkEnvironment environment) { return base(environment, &Hosts::gateway); }
// The path is appended after the override is applied, so a local server must serve the mobile API
// under it too.
foundation::URL kestrovaMobileBaseURL(NetworkEnvironment environment) {
    return base(environment, &Hosts::web).appendingPathComponent("/api/mobile");
}
foundation::URL innovationToolsURL(NetworkEnvironment environment) {
    return base(environment, &Hosts::innovationTools);
}
foundation::URL unleashBaseURL(NetworkEnvironment environment) { return base(environment, &Hosts::unleash); }

std::string domain(NetworkEnvironment environment) {
    // An override without a host gives an empty domain.
    if (auto override = platformOverride()) return override->host().value_or("");
    return std::string(hosts(environment).cookieDomain);
}

std::string siteDomain(NetworkEnvironment environment) { return std::string(hosts(environment).cookieDomain); }

std::string connectClientId(NetworkEnvironment environment) { return std::string(hosts(environment).clientId); }

// For staging the key is "connect.staging.clientSecret". The names from rawValue() are thus part
// of the settings file's format, and renaming one would lose its secret. A missing secret comes
// back as empty text, not as an error.
std::string connectClientSecret(NetworkEnvironment environment) {
    return DeploymentSettings::shared().text(std::string("connect.") + std::string(rawValue(environment)) +
                                             ".clientSecret");
}

// This id and its secret ignore the environment: the parameter only keeps the signature in line
// with the connect pair.
std::string kestrovaClientId(NetworkEnvironment) { return std::string(kKestrovaClientId); }
std::string kestrovaClientSecret(NetworkEnvironment) {
    return DeploymentSettings::shared().text("kestrova.clientSecret");
}

}  // namespace kestrova::network_environment
