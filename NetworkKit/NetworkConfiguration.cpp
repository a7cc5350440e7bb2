/*
 * Holds the process's current network configuration and hands out copies of it or of its parts.
 * Every access goes through the one Current instance with its mutex locked, so readers never see a
 * half-written value. Until something is set, the production configuration is used.
 */
#include "NetworkKit/NetworkConfiguration.h"

#include <mutex>
#include <optional>

#include "clients/Configuration/Constant.h"

namespace kestrova {

logging::Logger NetworkConfiguration::makeNetworkLogger() {
    logging::Logger logger("com.kestrova.app.Network");
    // LoggerPlugin writes at debug level, so a higher threshold here would silence it.
    logger.setLogLevel(logging::Level::debug);
    return logger;
}

const NetworkConfiguration& NetworkConfiguration::staging() {
    static const NetworkConfiguration value{NetworkEnvironment::staging,
                                            KeychainClient::live(KeychainClient::Configuration::staging(true)),
                                            makeNetworkLogger()};
    return value;
}

const NetworkConfiguration& NetworkConfiguration::production() {
    static const NetworkConfiguration value{NetworkEnvironment::production,
                                            KeychainClient::live(KeychainClient::Configuration::production()),
                                            makeNetworkLogger()};
    return value;
}

namespace {

struct Current {
    std::mutex mutex;
    std::optional<NetworkConfiguration> value;

    // Copies production() into the slot on first need, so the setters change the copy and leave
    // the shared production value alone.
    NetworkConfiguration& get() {  // expects mutex held
        if (!value) value = NetworkConfiguration::production();
        return *value;
    }
};

Current& current() {
    // A function-local static exists from its first use, so it also works when called while other
    // globals are being initialized.
    static Current instance;
    return instance;
}

}  // namespace

NetworkConfiguration NetworkKit::configuration() {
    auto& c = current();
    std::lock_guard lock(c.mutex);
    return c.get();
}

void NetworkKit::setConfiguration(NetworkConfiguration configuration) {
    auto& c = current();
    std::lock_guard lock(c.mutex);
    // Does not go through get(): a configuration set before any read means the production one is
    // not built here.
    c.value = std::move(configuration);
}

NetworkEnvironment NetworkKit::environment() {
    auto& c = current();
    std::lock_guard lock(c.mutex);
    return c.get().environment;
}

void NetworkKit::setEnvironment(NetworkEnvironment environment) {
    auto& c = current();
    std::lock_guard lock(c.mutex);
    // Replaces only the environment; the keychain and logger stay those of the configuration in
    // force.
    c.get().environment = environment;
}

void NetworkKit::setKeychain(KeychainClient keychain) {
    auto& c = current();
    std::lock_guard lock(c.mutex);
    c.get().keychain = std::move(keychain);
}

logging::Logger NetworkKit::logger() {
    auto& c = current();
    std::lock_guard lock(c.mutex);
    return c.get().logger;
}

std::shared_ptr<http::CookieStore> sharedCookieStorage() {
    // Callers share ownership of one store, looked up once for the app group.
    static const std::shared_ptr<http::CookieStore> store =
        http::CookieStore::sharedForGroup(Constant::appGroupIdentifier);
    return store;
}

}  // namespace kestrova
