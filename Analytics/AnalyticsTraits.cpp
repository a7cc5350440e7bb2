/*
 * Maps each trait to its raw name and back through one table, so the two directions cannot drift
 * apart.
 */
#include "Analytics/AnalyticsTraits.h"

#include <array>

#include "platform/coding/RawCase.h"

namespace kestrova::analytics_traits {

namespace {
using Case = coding::RawCase<AnalyticsTraits, std::string_view>;
// These strings are the keys traits are stored under, so changing one orphans values already saved
// under the old name.
constexpr std::array<Case, 6> kNames{{
    {"userId", AnalyticsTraits::userId},
    {"sessionId", AnalyticsTraits::sessionId},
    {"schoolId", AnalyticsTraits::schoolId},
    {"latestVersion", AnalyticsTraits::latestVersion},
    {"visitorId", AnalyticsTraits::visitorId},
    {"lastActivityDate", AnalyticsTraits::lastActivityDate},
}};
}  // namespace

std::string_view rawValue(AnalyticsTraits trait) { return coding::rawValueOf(kNames, trait); }

std::optional<AnalyticsTraits> fromRawValue(std::string_view raw) { return coding::caseForRawValue(kNames, raw); }

}  // namespace kestrova::analytics_traits
