/*
 * Joins the filter catalogue with the facet counts of a search. JobSearchFilters::make walks the
 * catalogue lists in order and looks up each count under the entry's own key; category trees go
 * through convertTree, which recurses through the filter's make and sums from the leaves up. Start
 * dates are derived from the current date instead of the catalogue, and location facets are passed
 * on as they are. The results depend on the arguments and on a shared calendar and date formatter.
 */
#include "JobService/JobSearchFilters.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "JobService/TextOrdering.h"
#include "models/DateHelpers/CalendarHelpers.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace kestrova {

bool filterNameLess(const std::string& lhs, const std::string& rhs) { return canonicallyLess(lhs, rhs); }

namespace {

std::string lowercased(std::string text) {
    // The inner cast is needed because std::tolower is undefined for negative values other than
    // EOF, and bytes above 127 are negative where char is signed. Working byte by byte is enough
    // for the UUID texts passed here.
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// Counts come from the server unchecked: a sum past the 64-bit range stops at its bound.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    // The builtin returns true on overflow. That takes two operands of the same sign, so the sign
    // of b alone tells which bound was passed: the maximum plus 1 stays at the maximum, the
    // minimum plus -1 at the minimum.
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// A parent counts what its children count; its own facet entry is not used.
template <class Filter, class Wire, class Key>
Filter convertTree(const Wire& wire, const Facets::Counts& facets, Filter filter, Key key) {
    // Only a leaf reads the facets, under the text the caller's key function returns. The filter
    // must arrive without children and with a count of 0, because the loop below appends and adds
    // to what is there.
    if (wire.subCategories.empty()) {
        filter.matchCount = Facets::count(facets, key(wire));
        return filter;
    }
    for (const auto& child : wire.subCategories) {
        // Filter::make comes back to this function one level down, so a child's total is final
        // before it is added. Leaves counting 3 and 4 give their parent 7, and the grandparent
        // then adds that 7.
        filter.subCategories.push_back(Filter::make(child, facets));
        filter.matchCount = saturatingAdd(filter.matchCount, filter.subCategories.back().matchCount);
    }
    return filter;
}

}  // namespace

PositionCategoryFilter PositionCategoryFilter::make(const PositionCategory& category, const Facets::Counts& facets) {
    // The lower-case text serves the lookup only; the filter keeps the id itself. The facet keys
    // must therefore be in lower case to match.
    return convertTree(category, facets, PositionCategoryFilter{category.positionCategoryId, category.name, {}, 0},
                       [](const PositionCategory& c) { return lowercased(c.positionCategoryId.uuidString()); });
}

CompanyCategoryFilter CompanyCategoryFilter::make(const GetJobSearchFiltersResponse::CompanyCategory& category,
                                                  const Facets::Counts& facets) {
    // Here the id is looked up exactly as the server sent it, without a change of case.
    return convertTree(
        category, facets,
        CompanyCategoryFilter{category.companyCategoryId, category.companyCategoryProfileId, category.name, {}, 0},
        [](const GetJobSearchFiltersResponse::CompanyCategory& c) { return c.companyCategoryId; });
}

ContractCategoryFilter ContractCategoryFilter::make(const GetJobSearchFiltersResponse::ContractCategory& category,
                                                    const Facets::Counts& facets) {
    // Counts go by key because id may be absent.
    return convertTree(category, facets, ContractCategoryFilter{category.key, category.id, category.name, {}, 0},
                       [](const GetJobSearchFiltersResponse::ContractCategory& c) { return c.key; });
}

const foundation::DateFormatter& StartDateFilter::valueFormatter() {
    // Built on first use and then shared; the language makes the initialisation of a local static
    // happen once even with several threads.
    static const foundation::DateFormatter formatter = [] {
        foundation::DateFormatter f;
        // A fixed locale keeps the user's region from changing the digits, since the text has to
        // equal a facet key. The pattern pads the month to two digits, as in "2025_03".
        f.setLocale(foundation::Locale("en_US_POSIX"));
        f.setTimeZone(*foundation::TimeZone::fromSecondsFromGMT(0));
        f.setDateFormat("yyyy_MM");
        return f;
    }();
    return formatter;
}

StartDateFilter StartDateFilter::now(const Facets::Counts& facets) {
    // The text "0" is both the facet key and the filter's value. It cannot collide with a dated
    // entry, whose text has the form of year, underscore and month.
    return StartDateFilter{std::nullopt, Facets::count(facets, "0"), "0"};
}

StartDateFilter StartDateFilter::dated(foundation::Date date, const Facets::Counts& facets) {
    std::string text = valueFormatter().string(date);
    // The lookup comes before the return, which moves the text away. Facet key and filter value
    // are thus the same string.
    const auto count = Facets::count(facets, text);
    return StartDateFilter{date, count, std::move(text)};
}

StartDateFilter StartDateFilter::create(foundation::Date from, foundation::Date today) {
    const auto& calendar = gregorianParis();
    auto month = [&](foundation::Date d) {
        // Numbers the months in one sequence so that they compare across years: December 2024
        // gives 2024 * 12 + 12 = 24300 and January 2025 gives 24301.
        return calendar.component(foundation::CalendarComponent::year, d) * 12 +
               calendar.component(foundation::CalendarComponent::month, d);
    };
    // Only a month after today's keeps its date; the current month and earlier ones become the
    // undated "0" entry. With today on 20 March, 31 March loses its date and a day in mid-April
    // keeps it. No facets are at hand here, so the count is 0.
    if (month(today) < month(from)) return StartDateFilter{from, 0, valueFormatter().string(from)};
    return StartDateFilter{std::nullopt, 0, "0"};
}

JobSearchFilters JobSearchFilters::make(const GetJobSearchFiltersResponse& response, const Facets& facets,
                                        foundation::Date currentDate) {
    JobSearchFilters filters;
    for (const auto& c : response.positionCategories)
        filters.positionCategories.push_back(PositionCategoryFilter::make(c, facets.positionCategories));
    for (const auto& c : response.companyCategories)
        filters.companyCategories.push_back(CompanyCategoryFilter::make(c, facets.companyCategories));
    // Business types, languages and study levels are flat, with one lookup per entry and no sums.
    // As the loops run over the catalogue, a facet whose key the catalogue lacks does not show up.
    for (const auto& t : response.companyBusinessTypes)
        filters.companyBusinessTypes.push_back(
            CompanyBusinessTypeFilter{t.key, t.name, Facets::count(facets.companyBusinessTypes, t.key)});
    for (const auto& c : response.contractTypes)
        filters.contractTypes.push_back(ContractCategoryFilter::make(c, facets.contractTypes));
    for (const auto& l : response.availableLanguages)
        filters.availableLanguages.push_back(AvailableLanguageFilter{l.code, l.name, Facets::count(facets.locales, l.code)});
    // A copy of the shared calendar, as the range is computed on a calendar the caller owns.
    const foundation::Calendar calendar = gregorianParis();
    for (const auto& [offset, date] : startDateRange(calendar, currentDate)) {
        // Offset 0 becomes the undated entry, and the date that comes with it is ignored. The
        // others are counted under their month's text.
        if (offset == 0)
            filters.startDates.push_back(StartDateFilter::now(facets.startDates));
        else
            filters.startDates.push_back(StartDateFilter::dated(date, facets.startDates));
    }
    // The catalogue has no list of locations to join with, so these facets are copied whole.
    filters.locationFacets = facets.locations;
    for (const auto& s : response.availableStudyLevels)
        filters.availableStudyLevels.push_back(
            AvailableStudyLevelFilter{s.studyLevel, s.name, Facets::count(facets.studyLevels, s.studyLevel)});
    return filters;
}

}  // namespace kestrova
