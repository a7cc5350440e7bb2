/*
 * Gathers the app, device and locale attributes into one map under context_ keys. The values are
 * read once, inside make, so a later change of locale or time zone does not reach a builder that
 * already exists.
 */
#include "Analytics/ContextBuilder.h"

namespace kestrova {

ContextBuilder ContextBuilder::make(const BundleClient& bundle, const DeviceClient& device,
                                    const std::string& localeIdentifier, const std::string& timeZoneIdentifier) {
    ContextBuilder builder;
    auto& c = builder.context;
    c["context_app_version"] = bundle.shortVersionString();
    c["context_app_build"] = bundle.version();
    // The closure is tested before it is called, and a missing closure or identifier still leaves
    // the key in the map.
    c["context_app_bundle_identifier"] = bundle.bundleIdentifier ? bundle.bundleIdentifier().value_or("") : "";
    c["context_device_manufacturer"] = std::string("Apple");
    c["context_device_type"] = std::string("iOS");
    c["context_device_model"] = device.industrialModel();
    c["context_device_name"] = device.model();
    c["context_device_id"] = device.identifierForVendor().uuidString();
    c["context_os_name"] = device.systemName();
    c["context_os_version"] = device.systemVersion();
    c["context_locale"] = localeIdentifier;
    c["context_timezone"] = timeZoneIdentifier;
    return builder;
}

}  // namespace kestrova
