/*
 * Holds one search in two shapes: whole filter records for editing and counting, and plain texts
 * for sending. The form is made from the criterias plus a page token, so the position in the
 * results belongs to a request and not to the search itself. A new filter needs a field in both
 * structs, a place in both make functions and a line in encode, and in the count if it is to be
 * counted.
 */
#pragma once
// A job search as the search screens edit it, and the request body it becomes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "JobService/JobSearchFilters.h"
#include "models/SharedModels/GooglePlaceLocation.h"
#include "platform/coding/Codable.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

// default_ puts no sort into the request body; mostRecent puts one in. The underscore is there
// because default is a keyword.
enum class SearchSort { default_, mostRecent };

// The field order matters: make fills this struct by position, so moving a field means moving its
// value there too.
struct SearchCriterias {
    std::string searchText;
    std::vector<PositionCategoryFilter> positionCategories;
    std::vector<CompanyCategoryFilter> companyCategories;
    std::vector<CompanyBusinessTypeFilter> companyBusinessTypes;
    std::vector<ContractCategoryFilter> contractTypes;
    std::vector<AvailableLanguageFilter> languages;
    std::vector<AvailableStudyLevelFilter> studyLevels;
    std::vector<GooglePlaceLocation> locations;
    std::vector<StartDateFilter> startDates;
    foundation::UUID studentSchoolId;
    // Sent under the key "schoolIds".
    std::vector<std::string> schooldIds;
    bool appliableOnThePlatform = false;
    bool isPrivate = false;
    std::vector<std::string> partnerSchoolIds;
    SearchSort sort = SearchSort::default_;

    // In the argument order of the screens (locations and start dates before study levels).
    static SearchCriterias make(std::string searchText, std::vector<PositionCategoryFilter> positionCategories,
                                std::vector<CompanyCategoryFilter> companyCategories,
                                std::vector<CompanyBusinessTypeFilter> companyBusinessTypes,
                                std::vector<ContractCategoryFilter> contractTypes,
                                std::vector<AvailableLanguageFilter> languages,
                                std::vector<GooglePlaceLocation> locations, std::vector<StartDateFilter> startDates,
                                std::vector<AvailableStudyLevelFilter> studyLevels, foundation::UUID studentSchoolId,
                                std::vector<std::string> schooldIds, bool appliableOnThePlatform, bool isPrivate,
                                std::vector<std::string> partnerSchoolIds, SearchSort sort);

    // Selected items, plus one for each flag on and one for any partner school.
    int selectedFiltersNumber() const;

    // Compares field by field, and lists by order as well: the same two locations picked in the
    // opposite order make an unequal search.
    bool operator==(const SearchCriterias&) const = default;
};

struct SearchJobAdsForm {
    std::string query;
    // Not set by make, so a form made from criterias is sent without a page size.
    std::optional<std::int64_t> pageSize;
    std::optional<std::string> pageToken;
    std::vector<std::string> contractTypes;
    std::vector<std::string> positionCategories;
    std::vector<std::string> locations;
    std::vector<std::string> companySectors;
    std::vector<std::string> companyBusinessTypes;
    // Stays empty in a form built by make, as do workExperienceCodes and curriculumIds, yet each
    // is still encoded as an empty list.
    std::vector<std::string> contractDurations;
    std::vector<std::string> startDates;
    std::vector<std::string> workExperienceCodes;
    std::vector<std::string> locales;
    std::vector<std::string> schoolIds;
    std::vector<std::string> curriculumIds;
    foundation::UUID studentSchoolId;
    bool appliableOnThePlatform = false;
    bool isPrivate = false;
    std::vector<std::string> partnerSchoolIds;
    // Maps a field name to a number; empty means that the request names no order.
    std::optional<std::map<std::string, std::int64_t>> sort;
    std::vector<std::string> studyLevels;

    // Copies from the criterias, which stay usable for the next page; an empty token leaves
    // "pageToken" out of the body.
    static SearchJobAdsForm make(const SearchCriterias& criterias, std::optional<std::string> pageToken);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const SearchJobAdsForm&) const = default;
};

}  // namespace kestrova
