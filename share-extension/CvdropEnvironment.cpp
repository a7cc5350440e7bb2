#include "share-extension/CvdropEnvironment.h"

#include <atomic>

#include "Analytics/Analytics.h"
#include "NetworkKit/Network.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "clients/BundleClient/BundleClient.h"
#include "clients/DeviceClient/DeviceClient.h"
#include "clients/FileClient/FileClient.h"
#include "monitoring/Monitoring.h"
#include "platform/dispatch/QueueScheduler.h"

namespace kestrova::cvdrop {

namespace {

struct Settings {
    Monitoring::Environment monitoring;
    KeychainClient::Configuration keychain;
    NetworkEnvironment analytics;
};

CvdropEnvironment build(const Settings& settings) {
    const Network& network = Network::live();
    const DeviceClient device = DeviceClient::live();
    // Only analytics and the profile service report through it; the environment does not keep it.
    const Monitoring monitoring = Monitoring::live(settings.monitoring, network, device);
    // The extension has no launch of its own to start the crash reporter at: building it here does.
    monitoring.start();
    const KeychainClient keychain = KeychainClient::live(settings.keychain);
    auto analytics = Analytics::create(settings.analytics, monitoring, BundleClient::live());
    const FileClient fileClient = FileClient::live();
    auto service = UserProfileService::live(network, monitoring, fileClient, keychain);
    return CvdropEnvironment{keychain, std::move(analytics), std::move(service), dispatch::mainScheduler()};
}

std::atomic<CvdropEnvironment*> overridePointer{nullptr};

}  // namespace

CvdropEnvironment CvdropEnvironment::staging() {
    return build({Monitoring::Environment::staging, KeychainClient::Configuration::staging(true),
                  NetworkEnvironment::staging});
}

CvdropEnvironment CvdropEnvironment::production() {
    return build({Monitoring::Environment::production, KeychainClient::Configuration::production(),
                  NetworkEnvironment::production});
}

CvdropEnvironment::TestOverride::TestOverride(CvdropEnvironment value)
    : value_(std::make_unique<CvdropEnvironment>(std::move(value))),
      previous_(overridePointer.exchange(value_.get(), std::memory_order_acq_rel)) {}

CvdropEnvironment::TestOverride::~TestOverride() { overridePointer.store(previous_, std::memory_order_release); }

CvdropEnvironment& extensionEnvironment() {
    if (auto* value = overridePointer.load(std::memory_order_acquire)) return *value;
    // The production environment is defined but the extension always runs against staging.
    // Kept to the very end of the process: the clients' queues may still be at work at exit.
    static CvdropEnvironment* const live = [] {
        NetworkKit::setConfiguration(NetworkConfiguration::staging());
        return new CvdropEnvironment(CvdropEnvironment::staging());
    }();
    return *live;
}

}  // namespace kestrova::cvdrop
