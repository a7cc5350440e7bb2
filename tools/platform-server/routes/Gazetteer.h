#pragma once
// The places this server knows, as the place search's detail gives them. Seeded profiles take
// their places from here, so that a saved place and the same place found again are one place.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platformserver {

// {"location_google_place_id", "country", "state", "city", "sub_state"} (absent parts left out);
// nothing for an unknown id.
std::optional<nlohmann::json> gazetteerPlace(const std::string& id);

}  // namespace platformserver
