/*
 * Reads text entries from the bundle's information dictionary through the client's closures, with
 * a fixed fallback for each entry.
 */
#include "clients/BundleClient/BundleClient.h"

#include "platform/foundation/Bundle.h"

namespace kestrova {
namespace {

// An unset infoDictionary closure counts as a missing dictionary, so a partly filled client still
// gets the fallback.
std::string textOf(const BundleClient& client, std::string_view key, const char* fallback) {
    auto info = client.infoDictionary ? client.infoDictionary() : std::nullopt;
    if (!info) return fallback;
    auto it = info->find(key);
    if (it == info->end()) return fallback;
    // The typed get yields a null pointer when the entry is not text.
    const auto* text = it->second.get<std::string>();
    return text ? *text : std::string(fallback);
}

}  // namespace

// Goes through infoDictionary, not the bundleIdentifier closure, so replacing only that closure
// leaves this result unchanged.
std::string BundleClient::identifier() const { return textOf(*this, "CFBundleIdentifier", "Unknown"); }
std::string BundleClient::shortVersionString() const { return textOf(*this, "CFBundleShortVersionString", "Unknown"); }
std::string BundleClient::version() const { return textOf(*this, "CFBundleVersion", "0"); }

BundleClient BundleClient::live() {
    return BundleClient{
        .bundleIdentifier = [] { return foundation::Bundle::main().bundleIdentifier(); },
        .infoDictionary = [] { return foundation::Bundle::main().infoDictionary(); },
    };
}

}  // namespace kestrova
