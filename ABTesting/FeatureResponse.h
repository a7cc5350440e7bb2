#pragma once
// The proxy's answer to a toggle request: every toggle with its state and variant. Keys are the
// names after the shared decoder's snake_case conversion, so "impression_data" reads as
// "impressionData". Any missing or mistyped required key fails the whole answer.
#include <string>
#include <vector>

#include "ABTesting/Variant.h"

namespace kestrova::featureflags {

struct Toggle {
    std::string name;
    bool enabled = false;
    Variant variant;
    bool impressionData = false;

    static Toggle decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const Toggle&) const = default;
};

struct FeatureResponse {
    std::vector<Toggle> toggles;

    static FeatureResponse decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const FeatureResponse&) const = default;
};

}  // namespace kestrova::featureflags
