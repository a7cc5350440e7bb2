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

// Defined by the app's core library: present only in test programs that link it, which
// are the only ones that can have built an app environment.
extern "C" void kestrova_reset_app_environment() __attribute__((weak));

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
    if (kestrova_reset_app_environment) kestrova_reset_app_environment();
}

}  // namespace kestrova::testing
