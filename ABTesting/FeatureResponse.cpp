/*
 * Converts the proxy's toggle list from and to keyed data, level by level: the response reads the
 * list, each toggle reads itself, and its variant is read by Variant::decode.
 */
#include "ABTesting/FeatureResponse.h"

namespace kestrova::featureflags {

// All four keys are required. The struct's default values serve toggles built in code and do not
// stand in for a missing key.
Toggle Toggle::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    return Toggle{.name = c.decode<std::string>("name"),
                  .enabled = c.decode<bool>("enabled"),
                  .variant = c.decode<Variant>("variant"),
                  .impressionData = c.decode<bool>("impressionData")};
}

void Toggle::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("name", name);
    c.encode("enabled", enabled);
    c.encode("variant", variant);
    c.encode("impressionData", impressionData);
}

FeatureResponse FeatureResponse::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    return FeatureResponse{.toggles = c.decode<std::vector<Toggle>>("toggles")};
}

void FeatureResponse::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("toggles", toggles);
}

}  // namespace kestrova::featureflags
