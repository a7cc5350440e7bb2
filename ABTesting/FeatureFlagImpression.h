#pragma once
// The analytics event sent for every flag evaluation.
#include <optional>
#include <string>

#include "Analytics/TrackingEvent.h"

namespace kestrova::featureflags {

enum class ImpressionFlagType { enabled, variant };

// mobile "unleash_impression" v1 of the "feature_flag" service; "variant" carries the variant's
// name and is left out for flag type enabled.
TrackingEvent featureFlagImpression(ImpressionFlagType flagType, const std::string& featureName, bool isEnabled,
                                    const std::optional<std::string>& variantName);

}  // namespace kestrova::featureflags
