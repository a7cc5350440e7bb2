#pragma once
// How many ads of one search match each filter value; the keys inside the maps are kept exactly
// as the server sent them.
#include <cstdint>
#include <map>
#include <string>

#include "platform/coding/Codable.h"

namespace kestrova {

struct Facets {
    using Counts = std::map<std::string, std::int64_t>;

    Counts positionCategories;
    Counts companyCategories;
    Counts companyBusinessTypes;
    Counts contractTypes;
    Counts locations;
    Counts locales;
    Counts startDates;
    Counts studyLevels;

    // Each map optional (absent or null: empty); a present one must map texts to integers.
    static Facets decode(const coding::Decoder& decoder);

    // The count under a key equal to `key` (canonically equivalent texts match), else 0.
    static std::int64_t count(const Counts& counts, const std::string& key);

    bool operator==(const Facets&) const = default;
};

}  // namespace kestrova
