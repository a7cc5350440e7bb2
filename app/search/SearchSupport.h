#pragma once
// Small helpers the search screens share: the technical-error banner, the signed-in
// profile and the display text of a place.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "UserProfileService/UserProfile.h"
#include "app/core/SignedInProfile.h"
#include "models/SharedModels/GooglePlaceLocation.h"
#include "platform/lumaform/Components.h"

namespace kestrova::search_detail {

// "technical_error_message" with the first banner type.
lumaform::AlertBannerViewModel technicalErrorBanner();
// The signed-in profile, its changes and its hand-back: app/core/SignedInProfile.h.
using kestrova::signedInProfile;
// The city, else the state, then the country, joined by ", "; the country alone without either.
std::string placeText(const GooglePlaceLocation& location);
// "name (count)".
std::string countedText(const std::string& name, std::int64_t count);

// Whether a filter screen's choice holds the same records as the store, in any order. Compared on
// sorted copies: opening a screen must not write the store. Insertion sort, as it needs no more of
// `<` than the records give.
template <class Record>
bool sameSelection(std::vector<Record> chosen, std::vector<Record> stored) {
    if (chosen.size() != stored.size()) return false;
    for (auto* records : {&chosen, &stored}) {
        for (std::size_t i = 1; i < records->size(); ++i) {
            for (std::size_t j = i; j > 0 && (*records)[j] < (*records)[j - 1]; --j) std::swap((*records)[j], (*records)[j - 1]);
        }
    }
    return chosen == stored;
}

}  // namespace kestrova::search_detail
