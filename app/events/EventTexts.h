#pragma once
// The events screens' texts, from the environment's localization (the key itself without one).
#include <optional>
#include <string>

#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"

namespace kestrova::events_detail {

inline std::string text(const char* key, const Localization::Substitutions& substitutions = {}) {
    const auto& localization = AppEnvironment::current().localization;
    return localization ? localization->localize(key, std::nullopt, substitutions) : std::string(key);
}

}  // namespace kestrova::events_detail
