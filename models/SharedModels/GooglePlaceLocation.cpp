/*
 * Reduces a provider's place details to a country with optional state, second-level area and town,
 * and gives the result a wire form, a joined text and an equality that ignores case. Details enter
 * through fromGooglePlaceDetails, which picks names out by component type, while decode and encode
 * carry the reduced record under the same five keys. Absence is kept as nullopt throughout rather
 * than turned into empty text.
 */
#include "models/SharedModels/GooglePlaceLocation.h"

#include <algorithm>
#include <unicode/unistr.h>
#include <unicode/locid.h>

#include "models/SharedModels/GooglePlaceDetails.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

namespace {

// Full Unicode lower-case mapping of the root locale, so that the result does not depend on the
// user's language (no Turkish dotless i, for instance).
std::string lowercased(const std::string& text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

bool equalIgnoringCase(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // Absent matches only absent: a missing state and an empty one differ.
    if (a.has_value() != b.has_value()) return false;
    // Both are present or both absent by now, so testing a alone guards both dereferences. The
    // exact comparison comes first to spare two ICU conversions when the texts already match.
    return !a || *a == *b || lowercased(*a) == lowercased(*b);
}

// Gives the long name of the first component that carries the type; later matches are ignored.
std::optional<std::string> firstName(const GooglePlaceDetails& details, GooglePlaceDetails::AddressType type) {
    for (const auto& component : details.addressComponents) {
        if (std::find(component.types.begin(), component.types.end(), type) != component.types.end()) {
            return component.longName;
        }
    }
    return std::nullopt;
}

}  // namespace

GooglePlaceLocation GooglePlaceLocation::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto placeId = c.decode<std::string>("locationGooglePlaceId");
    auto state = c.decodeIfPresent<std::string>("state");
    auto country = c.decode<std::string>("country");
    auto city = c.decodeIfPresent<std::string>("city");
    auto subState = c.decodeIfPresent<std::string>("subState");
    return GooglePlaceLocation{std::move(placeId), std::move(state), std::move(country), std::move(city),
                               std::move(subState)};
}

void GooglePlaceLocation::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("locationGooglePlaceId", locationGooglePlaceId);
    c.encodeIfPresent("state", state);
    c.encode("country", country);
    c.encodeIfPresent("city", city);
    c.encodeIfPresent("subState", subState);
}

std::optional<GooglePlaceLocation> GooglePlaceLocation::fromGooglePlaceDetails(const GooglePlaceDetails& details) {
    using Type = GooglePlaceDetails::AddressType;
    auto country = firstName(details, Type::country);
    if (!country) return std::nullopt;
    return GooglePlaceLocation{
        .locationGooglePlaceId = details.placeId,
        .state = firstName(details, Type::administrativeAreaLevel1),
        .country = std::move(*country),
        .city = firstName(details, Type::locality),
        .subState = firstName(details, Type::administrativeAreaLevel2),
    };
}

// Builds from the town backwards, since an absent part needs its separator only when something
// already follows it. With country France, state A, no subState and city Lyon, text grows from
// "::Lyon" to "::::Lyon" to "::A::::Lyon", giving "France::A::::Lyon"; without the city it is just
// "France::A".
std::string GooglePlaceLocation::stringValue() const {
    std::string text;
    if (city) text = "::" + *city;
    for (const auto* part : {&subState, &state}) {
        if (*part) {
            text = "::" + **part + text;
        } else if (!text.empty()) {
            text = "::" + text;
        }
    }
    return country + text;
}

bool GooglePlaceLocation::operator==(const GooglePlaceLocation& other) const {
    return equalIgnoringCase(country, other.country) && equalIgnoringCase(city, other.city) &&
           equalIgnoringCase(state, other.state) && equalIgnoringCase(subState, other.subState);
}

}  // namespace kestrova
