/*
 * Maps log levels to their lower-case names and back by scanning one shared table, so both
 * directions agree on the spelling.
 */
#include "platform/logging/LogLevel.h"

#include <array>
#include <utility>

namespace logging {

namespace {
constexpr std::array<std::pair<Level, std::string_view>, 7> levelNames{{
    {Level::trace, "trace"},
    {Level::debug, "debug"},
    {Level::info, "info"},
    {Level::notice, "notice"},
    {Level::warning, "warning"},
    {Level::error, "error"},
    {Level::critical, "critical"},
}};
}  // namespace

std::string_view toString(Level level) {
    for (const auto& [candidate, name] : levelNames) {
        if (candidate == level) return name;
    }
    return "unknown";
}

// The match is exact and case-sensitive: "warning" gives Level::warning, while "Warning" or an
// empty text gives nullopt.
std::optional<Level> levelFromString(std::string_view text) {
    for (const auto& [level, name] : levelNames) {
        if (name == text) return level;
    }
    return std::nullopt;
}

}  // namespace logging
