#pragma once
// The two server environments and everything that differs between them. Hosts and client ids are
// compiled in; client secrets come from the deployment settings. KESTROVA_PLATFORM_URL, when set,
// points every base of either environment at one server (the local platform server).
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/URL.h"

namespace kestrova {

enum class NetworkEnvironment { staging, production };

namespace network_environment {

std::string_view rawValue(NetworkEnvironment environment);
// Exactly "staging" or "production", case-sensitive.
std::optional<NetworkEnvironment> fromRawValue(std::string_view raw);
constexpr std::array<NetworkEnvironment, 2> allCases{NetworkEnvironment::staging, NetworkEnvironment::production};

foundation::URL connectBaseURL(NetworkEnvironment environment);
foundation::URL apiGateway(NetworkEnvironment environment);
// The web site's mobile API, path "/api/mobile".
foundation::URL kestrovaMobileBaseURL(NetworkEnvironment environment);
foundation::URL innovationToolsURL(NetworkEnvironment environment);
foundation::URL unleashBaseURL(NetworkEnvironment environment);
// The cookie domain of the environment's web site, with a leading dot (the bare host under an override).
std::string domain(NetworkEnvironment environment);
// The web site's own domain with a leading dot, whatever the override: links that reach the app
// carry the real host.
std::string siteDomain(NetworkEnvironment environment);
std::string connectClientId(NetworkEnvironment environment);
std::string connectClientSecret(NetworkEnvironment environment);
std::string kestrovaClientId(NetworkEnvironment environment);
std::string kestrovaClientSecret(NetworkEnvironment environment);

// The override URL from KESTROVA_PLATFORM_URL, read at each call (tests point it at their server).
std::optional<foundation::URL> platformOverride();
// Under the override, the public domain of the web site the local platform plays (the setting
// "localPlatform.siteDomain", with a leading dot): the host its own links carry. Nothing without
// the override or the setting.
std::optional<std::string> localPlatformSiteDomain();

}  // namespace network_environment
}  // namespace kestrova
