#pragma once
// The app and device attributes merged into every event that asks for context; computed once,
// when the analytics client is made.
#include <string>

#include "Analytics/TrackingEvent.h"
#include "clients/BundleClient/BundleClient.h"
#include "clients/DeviceClient/DeviceClient.h"

namespace kestrova {

struct ContextBuilder {
    TrackingData context;

    // `localeIdentifier` and `timeZoneIdentifier` of the user's current locale and its calendar.
    static ContextBuilder make(const BundleClient& bundle, const DeviceClient& device,
                               const std::string& localeIdentifier, const std::string& timeZoneIdentifier);
};

}  // namespace kestrova
