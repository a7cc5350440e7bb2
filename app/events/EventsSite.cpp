#include "app/events/EventsSite.h"

#include "clients/Configuration/DeploymentSettings.h"
#include "clients/Configuration/NetworkEnvironment.h"

namespace kestrova {

std::string eventsSiteHost() {
    if (auto local = network_environment::platformOverride()) {
        if (auto host = local->host()) return *host;
    }
    return DeploymentSettings::shared().text("events.siteHost");
}

}  // namespace kestrova
