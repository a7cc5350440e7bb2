#pragma once
// The filter catalogue with the match counts of the latest search, and the filter items a
// student selects. Items are equal by their identity and ordered by their name.
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "JobService/Facets.h"
#include "JobService/GetJobSearchFiltersResponse.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

// Name ordering shared by the items: canonical equivalence, then scalar values.
bool filterNameLess(const std::string& lhs, const std::string& rhs);

#define KESTROVA_FILTER_ORDERING(Type)                                                                 \
    bool operator<(const Type& other) const { return filterNameLess(name, other.name); }             \
    bool operator>(const Type& other) const { return other < *this; }                                 \
    bool operator<=(const Type& other) const { return !(other < *this); }                             \
    bool operator>=(const Type& other) const { return !(*this < other); }

struct PositionCategoryFilter {
    foundation::UUID positionCategoryId;
    std::string name;
    std::vector<PositionCategoryFilter> subCategories;
    std::int64_t matchCount = 0;

    static PositionCategoryFilter make(const PositionCategory& category, const Facets::Counts& facets);
    bool operator==(const PositionCategoryFilter& other) const { return positionCategoryId == other.positionCategoryId; }
    KESTROVA_FILTER_ORDERING(PositionCategoryFilter)
};

struct CompanyCategoryFilter {
    std::string companyCategoryId;
    foundation::UUID companyCategoryProfileId;
    std::string name;
    std::vector<CompanyCategoryFilter> subCategories;
    std::int64_t matchCount = 0;

    static CompanyCategoryFilter make(const GetJobSearchFiltersResponse::CompanyCategory& category,
                                      const Facets::Counts& facets);
    bool operator==(const CompanyCategoryFilter& other) const { return companyCategoryId == other.companyCategoryId; }
    KESTROVA_FILTER_ORDERING(CompanyCategoryFilter)
};

struct CompanyBusinessTypeFilter {
    std::string key;
    std::string name;
    std::int64_t matchCount = 0;

    bool operator==(const CompanyBusinessTypeFilter& other) const { return key == other.key; }
    KESTROVA_FILTER_ORDERING(CompanyBusinessTypeFilter)
};

struct ContractCategoryFilter {
    std::string key;
    std::optional<std::string> id;
    std::string name;
    std::vector<ContractCategoryFilter> subCategories;
    std::int64_t matchCount = 0;

    static ContractCategoryFilter make(const GetJobSearchFiltersResponse::ContractCategory& category,
                                       const Facets::Counts& facets);
    bool operator==(const ContractCategoryFilter& other) const { return key == other.key; }
    KESTROVA_FILTER_ORDERING(ContractCategoryFilter)
};

struct AvailableLanguageFilter {
    std::string code;
    std::string name;
    std::int64_t matchCount = 0;

    bool operator==(const AvailableLanguageFilter& other) const { return code == other.code; }
    KESTROVA_FILTER_ORDERING(AvailableLanguageFilter)
};

struct AvailableStudyLevelFilter {
    std::string studyLevel;
    std::string name;
    std::int64_t matchCount = 0;

    bool operator==(const AvailableStudyLevelFilter& other) const { return studyLevel == other.studyLevel; }
    KESTROVA_FILTER_ORDERING(AvailableStudyLevelFilter)
};

#undef KESTROVA_FILTER_ORDERING

// A start month; no date means "as soon as possible".
struct StartDateFilter {
    std::optional<foundation::Date> date;
    std::int64_t matchedCount = 0;
    // What the search request sends: "0" without a date, else the date as "yyyy_MM" in GMT. The
    // months are Paris midnights, so this names the month before (the peers read it that way).
    std::string stringValue;

    static StartDateFilter now(const Facets::Counts& facets);
    static StartDateFilter dated(foundation::Date date, const Facets::Counts& facets);
    // A chosen date: dated only when its month (in Paris) comes after today's; count 0.
    static StartDateFilter create(foundation::Date from, foundation::Date today);
    // en_US_POSIX, GMT, "yyyy_MM"; built once.
    static const foundation::DateFormatter& valueFormatter();

    bool operator==(const StartDateFilter& other) const { return date == other.date; }
    bool operator<(const StartDateFilter& other) const { return date && other.date && *date < *other.date; }
    bool operator>(const StartDateFilter& other) const { return other < *this; }
    bool operator<=(const StartDateFilter& other) const { return !(other < *this); }
    bool operator>=(const StartDateFilter& other) const { return !(*this < other); }
};

struct JobSearchFilters {
    std::vector<PositionCategoryFilter> positionCategories;
    std::vector<CompanyCategoryFilter> companyCategories;
    std::vector<CompanyBusinessTypeFilter> companyBusinessTypes;
    std::vector<ContractCategoryFilter> contractTypes;
    std::vector<AvailableLanguageFilter> availableLanguages;
    std::vector<StartDateFilter> startDates;
    std::map<std::string, std::int64_t> locationFacets;
    std::vector<AvailableStudyLevelFilter> availableStudyLevels;

    // Every wire item once, in wire order, counted from the facets; 15 start months from today's.
    static JobSearchFilters make(const GetJobSearchFiltersResponse& response, const Facets& facets,
                                 foundation::Date currentDate);
};

}  // namespace kestrova
