#pragma once
// The server environment with the token store and the log handle the request pipeline uses,
// and the module-wide current configuration.
#include <memory>

#include "clients/Configuration/NetworkEnvironment.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "platform/http/CookieStore.h"
#include "platform/logging/Logger.h"

namespace kestrova {

struct NetworkConfiguration {
    NetworkEnvironment environment;
    KeychainClient keychain;
    // Where the request logger writes: label "com.kestrova.app.Network", debug level.
    logging::Logger logger;

    // Equal when the environments are; the token store and the logger take no part.
    bool operator==(const NetworkConfiguration& other) const { return environment == other.environment; }

    // Each built once, on first use.
    static const NetworkConfiguration& staging();
    static const NetworkConfiguration& production();

    static logging::Logger makeNetworkLogger();
};

// The current configuration, production until someone assigns another. Reads and writes are
// guarded: the request pipeline reads it from its own queues while the main thread may switch it.
class NetworkKit {
public:
    NetworkKit() = delete;

    static NetworkConfiguration configuration();
    static void setConfiguration(NetworkConfiguration configuration);
    static NetworkEnvironment environment();
    static void setEnvironment(NetworkEnvironment environment);
    static void setKeychain(KeychainClient keychain);
    static logging::Logger logger();
};

// The app group's cookie store, shared by both programs; the same object for the whole process.
std::shared_ptr<http::CookieStore> sharedCookieStorage();

}  // namespace kestrova
