#pragma once
// The body of a metrics request: one window of evaluation counts (the bucket). Keys are written
// as they stand (no snake_case), dates by the body encoder's date strategy.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/coding/Encoder.h"
#include "platform/foundation/Date.h"

namespace kestrova::featureflags {

struct EvaluationCount {
    std::int64_t yes = 0;
    std::int64_t no = 0;
    std::map<std::string, std::int64_t> variants;

    void encode(coding::Encoder& encoder) const;
    bool operator==(const EvaluationCount&) const = default;
};

struct Bucket {
    foundation::Date start;
    std::optional<foundation::Date> stop;
    std::map<std::string, EvaluationCount> toggles;

    void encode(coding::Encoder& encoder) const;
    bool operator==(const Bucket&) const = default;
};

struct Report {
    std::string appName = "kestrova-iOS";
    std::string instanceId = "not-set";
    Bucket bucket;

    void encode(coding::Encoder& encoder) const;
};

}  // namespace kestrova::featureflags
