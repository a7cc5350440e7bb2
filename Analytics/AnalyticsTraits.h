#pragma once
// The persisted facts the analytics client stamps on every payload, keyed by their raw names.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

enum class AnalyticsTraits { userId, sessionId, schoolId, latestVersion, visitorId, lastActivityDate };
using AnalyticsTraitMap = std::map<AnalyticsTraits, std::string>;

namespace analytics_traits {
std::string_view rawValue(AnalyticsTraits trait);
// Exactly one of the six case names.
std::optional<AnalyticsTraits> fromRawValue(std::string_view raw);
}  // namespace analytics_traits

}  // namespace kestrova
