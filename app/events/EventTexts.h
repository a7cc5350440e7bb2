#pragma once
// The events screens' texts, from the environment's localization (the key itself without one).
#include <optional>
#include <string>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"

namespace kestrova::events_detail {

inline std::string text(const char* key, const Localization::Substitutions& substitutions = {}) {
    return localized(key, std::nullopt, substitutions);
}

}  // namespace kestrova::events_detail
