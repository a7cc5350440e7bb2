#pragma once
// Which proxy project the feature-flag client talks to: it fixes the "environment" context
// value and the client key sent as the whole Authorization header.
#include <string>

namespace kestrova {

enum class ABTestingConfiguration { staging, production };

namespace ab_testing_configuration {

// "development" for staging, "production" for production.
std::string environment(ABTestingConfiguration configuration);
// "<environment>.<key part>-ios"; the key part is a deployment setting
// ("featureFlags.<staging|production>.keyPart"), empty when the settings lack it.
std::string clientKey(ABTestingConfiguration configuration);

}  // namespace ab_testing_configuration
}  // namespace kestrova
