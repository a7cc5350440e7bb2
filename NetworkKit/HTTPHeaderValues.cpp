/*
 * Builds the header fields that requests share. Each accessor keeps its field in a function-local
 * static, so the first call builds it, with C++ guarding against two threads doing so at once, and
 * later calls return a reference to the same object. makeUserAgent depends on its arguments alone;
 * userAgent feeds it the bundle and the device.
 */
#include "NetworkKit/HTTPHeaderValues.h"

#include "NetworkKit/NetworkConfiguration.h"
#include "clients/Configuration/NetworkEnvironment.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Device.h"

namespace kestrova {

const http::HTTPHeaders::Field& acceptJsonpbHeader() {
    static const http::HTTPHeaders::Field field{"Accept", kJsonpbMediaType};
    return field;
}

const http::HTTPHeaders::Field& contentTypeJsonpbHeader() {
    static const http::HTTPHeaders::Field field{"Content-Type", kJsonpbMediaType};
    return field;
}

std::string makeUserAgent(const std::optional<std::string>& bundleIdentifier,
                          const std::optional<foundation::PropertyListDictionary>& infoDictionary,
                          const std::string& systemVersion) {
    // Stays in place when there is no dictionary, no such key, or an entry that does not hold a
    // string.
    std::string version = "Unknown";
    if (infoDictionary) {
        auto entry = infoDictionary->find("CFBundleShortVersionString");
        if (entry != infoDictionary->end()) {
            if (const auto* text = entry->second.get<std::string>()) version = *text;
        }
    }
    // "com.example.app", "2.1" and "17.0.1" give "com.example.app/2.1-iOS/17.0.1"; with neither
    // identifier nor version the text is "Unknown/Unknown-iOS/17.0.1".
    return bundleIdentifier.value_or("Unknown") + "/" + version + "-iOS/" + systemVersion;
}

const http::HTTPHeaders::Field& userAgent() {
    static const http::HTTPHeaders::Field field = [] {
        const auto bundle = foundation::Bundle::main();
        return http::HTTPHeaders::Field{
            "User-Agent", makeUserAgent(bundle.bundleIdentifier(), bundle.infoDictionary(),
                                        foundation::Device::systemVersion())};
    }();
    return field;
}

const http::HTTPHeaders::Field& bearerConnectClientId() {
    static const http::HTTPHeaders::Field field = [] {
        // Read once into a local, so id and secret come from the same environment even if another
        // thread changes it in between.
        const auto environment = NetworkKit::environment();
        const std::string credentials = network_environment::connectClientId(environment) + ":" +
                                        network_environment::connectClientSecret(environment);
        return http::HTTPHeaders::Field{"Authorization",
                                        "Bearer " + foundation::Data::fromString(credentials).base64EncodedString()};
    }();
    return field;
}

}  // namespace kestrova
