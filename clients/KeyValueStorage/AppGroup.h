#pragma once
// The app group the two programs share: its user-defaults suite and container files.
// Kept here until the configuration module names it; then this is the one line to point at it.
#include <string_view>

namespace kestrova {

inline constexpr std::string_view kAppGroupIdentifier = "group.com.kestrova.app";

}  // namespace kestrova
