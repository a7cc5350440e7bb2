#pragma once
// How the event files build their events: every event comes from the mobile app, and carries the
// context and school traits unless the event says otherwise.
#include <utility>

#include "Analytics/TrackingEvent.h"

namespace kestrova::analytics_detail {

inline TrackingEvent makeEvent(const char* version, const char* name, TrackingData data = {}, bool context = true,
                               bool school = true) {
    return {version, name, "mobile", std::move(data), context, school};
}

}  // namespace kestrova::analytics_detail
