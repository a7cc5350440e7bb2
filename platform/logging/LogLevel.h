#pragma once
#include <optional>
#include <string_view>

namespace logging {

// Ordered from most to least verbose.
enum class Level { trace, debug, info, notice, warning, error, critical };

std::string_view toString(Level level);
std::optional<Level> levelFromString(std::string_view text);

}  // namespace logging
