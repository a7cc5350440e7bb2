#pragma once
// A place the student chose, reduced to its administrative parts, with the provider's identifier.
#include <optional>
#include <string>

#include "platform/coding/Codable.h"

namespace kestrova {

struct GooglePlaceDetails;

struct GooglePlaceLocation {
    std::string locationGooglePlaceId;
    std::optional<std::string> state;
    std::string country;
    std::optional<std::string> city;
    std::optional<std::string> subState;

    // Nothing when the details name no country.
    static std::optional<GooglePlaceLocation> fromGooglePlaceDetails(const GooglePlaceDetails& details);

    // Country, state, second-level area and town joined by "::"; absent parts at the end are left
    // out, an absent part before a present one leaves an empty segment.
    std::string stringValue() const;

    static GooglePlaceLocation decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;

    // Names compared without regard to letter case; the provider's identifier plays no part.
    bool operator==(const GooglePlaceLocation& other) const;
};

}  // namespace kestrova
