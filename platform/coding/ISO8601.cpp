/*
 * Converts between seconds since 1970 and fixed-width internet date-time text. Parsing checks
 * length, then shape, then ranges, and only then does the calendar arithmetic, so a failure at any
 * stage gives nothing. Formatting writes UTC with a Z, a form the parser also accepts.
 */
#include "platform/coding/ISO8601.h"

#include <cstdio>

#include "platform/foundation/CivilDate.h"

namespace coding::detail {

namespace {

// Does no bounds check: the caller must have made sure that at + count lies within the text. On
// failure value may hold a partial number.
bool digits(std::string_view text, std::size_t at, std::size_t count, unsigned& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

}  // namespace

std::optional<std::int64_t> parseInternetDateTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS then Z or +HH:MM / -HH:MM
    if (text.size() != 20 && text.size() != 25) return std::nullopt;
    unsigned year, month, day, hour, minute, second;
    if (!digits(text, 0, 4, year) || text[4] != '-' || !digits(text, 5, 2, month) || text[7] != '-' ||
        !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) || text[13] != ':' ||
        !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second)) {
        return std::nullopt;
    }
    // The month is tested first, so daysInMonth is only asked about months 1 to 12. A leap second
    // (60) is refused.
    if (month < 1 || month > 12 || day < 1 || day > foundation::civil::daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    std::int64_t offset = 0;
    if (text.size() == 20) {
        if (text[19] != 'Z') return std::nullopt;
    } else {
        unsigned offsetHours, offsetMinutes;
        if ((text[19] != '+' && text[19] != '-') || !digits(text, 20, 2, offsetHours) || text[22] != ':' ||
            !digits(text, 23, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        // The cast to a signed type comes before the sign, as negating the unsigned product would
        // wrap. For +02:00 the offset is 7200, and subtracting it below turns 08:07:08 into
        // 06:07:08 UTC.
        offset = static_cast<std::int64_t>(offsetHours * 3600 + offsetMinutes * 60) * (text[19] == '-' ? -1 : 1);
    }
    return foundation::civil::daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
}

std::optional<std::string> formatInternetDateTime(std::int64_t secondsSince1970) {
    const auto [days, rest] = foundation::civil::splitSeconds(secondsSince1970);
    // Keeps the year within the four digits that the parser's fixed positions rely on.
    if (days < -719528 || days > 2932896) return std::nullopt;  // outside years 0000..9999
    const auto [year, month, day] = foundation::civil::civilFromDays(days);
    char buffer[32];
    // A rest of 22028 gives 22028 / 3600 = 6, 367 % 60 = 7 and 22028 % 60 = 8, so 06:07:08.
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(year), month, day,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return std::string(buffer);
}

}  // namespace coding::detail
