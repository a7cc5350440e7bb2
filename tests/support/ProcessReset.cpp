#include "tests/support/ProcessReset.h"

#include "NetworkKit/Network.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "clients/Configuration/DeploymentSettings.h"
#include "monitoring/crashreporting/CrashReporter.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/URLOpener.h"
#include "platform/logging/LoggingSystem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UIApplication.h"

namespace kestrova::testing {

void resetProcessWideValues() {
    // The application first: its scene delegates still run while it lets go of them.
    ui::UIApplication::shared().reset();
    ui::Keyboard::shared().reset();
    foundation::URLOpener::shared().reset();
    CrashReporter::shared().reset();
    DeploymentSettings::reloadShared();
    NetworkKit::setConfiguration(NetworkConfiguration::production());
    Network::resetLive();
    logging::LoggingSystem::reset();
    dispatch::MainQueue::reset();
}

}  // namespace kestrova::testing
