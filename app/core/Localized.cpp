/*
 * Looks up texts and formats counts through the current environment's localization, falling back
 * to the raw key or to plain digits when the environment has none. Both text lookups end in the
 * first overload, so that fallback is decided in one place.
 */
#include "app/core/Localized.h"

#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

std::string localized(std::string_view key, std::optional<std::int64_t> count,
                      const std::map<std::string, std::string>& substitutions) {
    const auto& localization = AppEnvironment::current().localization;
    // Tests that do not care about texts make their environment without a localization.
    return localization.isSet() ? localization->localize(key, count, substitutions) : std::string(key);
}

std::string localized(std::string_view key, const std::map<std::string, std::string>& substitutions) {
    // The explicit std::nullopt selects the three-argument overload; passing the map alone would
    // call this function again without end.
    return localized(key, std::nullopt, substitutions);
}

std::string localizedCount(std::int64_t count) {
    const auto& localization = AppEnvironment::current().localization;
    return localization.isSet() ? localization->number(count) : std::to_string(count);
}

}  // namespace kestrova
