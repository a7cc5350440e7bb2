#include "Analytics/AnalyticsTraits.h"

#include <array>
#include <utility>

namespace kestrova::analytics_traits {

namespace {
constexpr std::array<std::pair<AnalyticsTraits, std::string_view>, 6> kNames{{
    {AnalyticsTraits::userId, "userId"},
    {AnalyticsTraits::sessionId, "sessionId"},
    {AnalyticsTraits::schoolId, "schoolId"},
    {AnalyticsTraits::latestVersion, "latestVersion"},
    {AnalyticsTraits::visitorId, "visitorId"},
    {AnalyticsTraits::lastActivityDate, "lastActivityDate"},
}};
}  // namespace

std::string_view rawValue(AnalyticsTraits trait) {
    for (const auto& [value, name] : kNames)
        if (value == trait) return name;
    return {};
}

std::optional<AnalyticsTraits> fromRawValue(std::string_view raw) {
    for (const auto& [value, name] : kNames)
        if (name == raw) return value;
    return std::nullopt;
}

}  // namespace kestrova::analytics_traits
