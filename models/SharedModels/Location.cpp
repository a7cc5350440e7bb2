/*
 * Carries a location to and from its keyed wire form, where only the country is required, and
 * hashes it over the same four fields that equality compares.
 */
#include "models/SharedModels/Location.h"

#include "models/SharedModels/Hashing.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

Location Location::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto country = c.decode<std::string>("country");
    auto state = c.decodeIfPresent<std::string>("state");
    auto city = c.decodeIfPresent<std::string>("city");
    auto subState = c.decodeIfPresent<std::string>("subState");
    return Location{std::move(country), std::move(state), std::move(city), std::move(subState)};
}

void Location::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("country", country);
    c.encodeIfPresent("state", state);
    c.encodeIfPresent("city", city);
    c.encodeIfPresent("subState", subState);
}

}  // namespace kestrova

std::size_t std::hash<kestrova::Location>::operator()(const kestrova::Location& l) const noexcept {
    // Each optional adds a presence mark before its value, so state "X" without a city feeds the
    // hash differently from city "X" without a state.
    return kestrova::hashFields(l.country, l.state, l.city, l.subState);
}
