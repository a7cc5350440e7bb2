#pragma once
// The running program's bundle facts, behind closures so tests and previews can replace them.
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"

namespace kestrova {

struct BundleClient {
    std::function<std::optional<std::string>()> bundleIdentifier;
    std::function<std::optional<foundation::PropertyListDictionary>()> infoDictionary;

    // Each reads infoDictionary afresh; the fallback stands in for a missing dictionary, a
    // missing key or a value that is not text.
    std::string identifier() const;          // "CFBundleIdentifier", else "Unknown"
    std::string shortVersionString() const;  // "CFBundleShortVersionString", else "Unknown"
    std::string version() const;             // "CFBundleVersion", else "0"

    // Over the main bundle, asked again at each call.
    static BundleClient live();
};

}  // namespace kestrova
