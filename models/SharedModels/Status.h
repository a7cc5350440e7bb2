#pragma once
// The signed-in student's state with a job ad or a shortlist offer, as the server reports it.
// Decoded from its integer raw value; never encoded.
#include <array>

#include "platform/coding/RawValue.h"

namespace kestrova {

enum class Status { unspecified, applied, dismissed, saved };

inline constexpr std::array kStatusCases{
    coding::RawCase<Status>{0, Status::unspecified},
    coding::RawCase<Status>{1, Status::applied},
    coding::RawCase<Status>{2, Status::dismissed},
    coding::RawCase<Status>{3, Status::saved},
};

}  // namespace kestrova

template <>
struct coding::Codable<kestrova::Status> {
    static kestrova::Status decode(const coding::Decoder& decoder) {
        return coding::decodeRawValue<kestrova::Status, int>(
            decoder, [](int raw) { return coding::caseForRawValue(kestrova::kStatusCases, raw); });
    }
};
