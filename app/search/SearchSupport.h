#pragma once
// Small helpers the search screens share: texts, the technical-error banner, the signed-in
// profile and the display text of a place.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "UserProfileService/UserProfile.h"
#include "models/SharedModels/GooglePlaceLocation.h"
#include "platform/lumaform/Components.h"

namespace kestrova::search_detail {

std::string localize(const char* key, std::optional<std::int64_t> count = std::nullopt,
                     const std::map<std::string, std::string>& substitutions = {});
// "technical_error_message" with the first banner type.
lumaform::AlertBannerViewModel technicalErrorBanner();
// The profile of the current session while it is `updated`; nothing otherwise.
std::optional<UserProfile> signedInProfile();
// The city, else the state, then the country, joined by ", "; the country alone without either.
std::string placeText(const GooglePlaceLocation& location);
// "name (count)".
std::string countedText(const std::string& name, std::int64_t count);

}  // namespace kestrova::search_detail
