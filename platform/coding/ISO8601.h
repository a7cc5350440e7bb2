#pragma once
// Internal to the coding library: the internet date-time form without fractional seconds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace coding::detail {

// "2023-04-05T06:07:08Z" or "2023-04-05T08:07:08+02:00" -> seconds since 1970; nothing for any other text
// (fractional seconds, lower-case separators, missing offset, impossible dates).
std::optional<std::int64_t> parseInternetDateTime(std::string_view text);

// Seconds since 1970 -> "2023-04-05T06:07:08Z" (years 0 to 9999).
std::optional<std::string> formatInternetDateTime(std::int64_t secondsSince1970);

}  // namespace coding::detail
