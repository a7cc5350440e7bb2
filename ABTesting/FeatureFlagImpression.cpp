/*
 * Builds the tracking event for one flag evaluation: a data map that varies with the flag, inside
 * an envelope of fixed version, name and service.
 */
#include "ABTesting/FeatureFlagImpression.h"

namespace kestrova::featureflags {

TrackingEvent featureFlagImpression(ImpressionFlagType flagType, const std::string& featureName, bool isEnabled,
                                    const std::optional<std::string>& variantName) {
    TrackingData data{
        {"flag_type", std::string(flagType == ImpressionFlagType::enabled ? "enabled" : "variant")},
        {"platform", std::string("ios")},
        {"is_enabled", isEnabled},
        {"feature_name", featureName},
    };
    // Both conditions must hold: a name passed with type enabled is dropped, and type variant
    // without a name yields an event with no "variant" entry.
    if (flagType == ImpressionFlagType::variant && variantName) data.emplace("variant", *variantName);
    return TrackingEvent{.version = "v1",
                         .name = "unleash_impression",
                         .service = "feature_flag",
                         .data = std::move(data),
                         .needContext = false,
                         .needSchoolId = true};
}

}  // namespace kestrova::featureflags
