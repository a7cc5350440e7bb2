/*
 * Derives the environment name and the client key from the configuration; the key starts with that
 * name, so the two change together.
 */
#include "ABTesting/ABTestingConfiguration.h"

#include "clients/Configuration/DeploymentSettings.h"

namespace kestrova::ab_testing_configuration {

std::string environment(ABTestingConfiguration configuration) {
    return configuration == ABTestingConfiguration::production ? "production" : "development";
}

std::string clientKey(ABTestingConfiguration configuration) {
    const char* setting = configuration == ABTestingConfiguration::production ? "featureFlags.production.keyPart"
                                                                             : "featureFlags.staging.keyPart";
    // With a key part of "abc", staging gives "development.abc-ios": the setting's path says
    // staging, the prefix says development.
    return environment(configuration) + "." + DeploymentSettings::shared().text(setting) + "-ios";
}

}  // namespace kestrova::ab_testing_configuration
