/*
 * Converts between Date and text with integer calendar arithmetic from the civil helpers. Writing
 * shifts the instant by the zone's offset and then splits it into days and seconds of the day.
 * Reading walks one position through the text with digits and literal, checks the ranges, and
 * subtracts the offset the text itself gives, so the formatter's zone plays no part. A date that
 * cannot be written gives an empty string, and a text that does not fit gives nullopt.
 */
#include "platform/foundation/ISO8601DateFormatter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/foundation/CivilDate.h"

namespace foundation {

namespace {

// Reads exactly `count` digits at `pos`.
bool digits(std::string_view text, std::size_t& pos, std::size_t count, int& value) {
    // Neither helper moves pos when it fails, which is what lets a caller try an optional
    // character and carry on.
    if (pos + count > text.size()) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool literal(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::string ISO8601DateFormatter::string(Date date) const {
    // Converting an infinite or NaN value to an integer below would be undefined.
    if (!std::isfinite(date.timeIntervalSinceReferenceDate)) return "";
    // Asked for this very instant, since a zone's offset can change with daylight saving.
    const int offset = zone_.secondsFromGMT(date);
    const double local = date.timeIntervalSince1970() + offset;
    // Milliseconds, floored, so a time is never written later than it is.
    const auto totalMillis = static_cast<std::int64_t>(std::floor(local * 1000.0));
    // Division truncates toward zero, so negative times are rounded down by hand: -1 ms gives
    // second -1 and 999 ms, the last millisecond before 1970.
    const std::int64_t seconds = totalMillis >= 0 ? totalMillis / 1000 : -((-totalMillis + 999) / 1000);
    const int millis = static_cast<int>(totalMillis - seconds * 1000);
    const auto [days, secondsOfDay] = civil::splitSeconds(seconds);
    const int secondOfDay = static_cast<int>(secondsOfDay);
    const auto [year, month, day] = civil::civilFromDays(days);
    // The format has exactly four year digits and no sign.
    if (year < 0 || year > 9999) return "";

    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(year), month, day,
                          secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    std::string out(buffer, static_cast<std::size_t>(n));
    if (fractionalSeconds_) {
        n = std::snprintf(buffer, sizeof buffer, ".%03d", millis);
        out.append(buffer, static_cast<std::size_t>(n));
    }
    if (offset == 0) {
        out += 'Z';
    } else {
        // The sign is written apart so both parts stay positive: -12600 becomes "-03:30".
        const int magnitude = std::abs(offset);
        n = std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", offset < 0 ? '-' : '+', magnitude / 3600,
                          magnitude / 60 % 60);
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

std::optional<Date> ISO8601DateFormatter::date(std::string_view text) const {
    std::size_t pos = 0;
    int year, month, day, hour, minute, second;
    // The chain stops at the first mismatch, so the six numbers are used only once all of them
    // have been set.
    if (!digits(text, pos, 4, year) || !literal(text, pos, '-') || !digits(text, pos, 2, month) ||
        !literal(text, pos, '-') || !digits(text, pos, 2, day) || !literal(text, pos, 'T') ||
        !digits(text, pos, 2, hour) || !literal(text, pos, ':') || !digits(text, pos, 2, minute) ||
        !literal(text, pos, ':') || !digits(text, pos, 2, second))
        return std::nullopt;
    // The month is checked before daysInMonth receives it. February 29 passes only in a leap year,
    // and a leap second (60) is refused.
    if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > civil::daysInMonth(year, static_cast<unsigned>(month)) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    double fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        if (!fractionalSeconds_) return std::nullopt;
        ++pos;
        double scale = 0.1;
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // ".25" adds 2 * 0.1 and 5 * 0.01; any number of digits is accepted.
            fraction += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        if (pos == start) return std::nullopt;
    } else if (fractionalSeconds_) {
        return std::nullopt;
    }

    int offset = 0;
    if (literal(text, pos, 'Z')) {
        offset = 0;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int hours, minutes;
        if (!digits(text, pos, 2, hours)) return std::nullopt;
        // The result is ignored on purpose, as the colon is optional: "+0530" and "+05:30" read
        // alike.
        literal(text, pos, ':');
        if (!digits(text, pos, 2, minutes)) return std::nullopt;
        if (hours > 23 || minutes > 59) return std::nullopt;
        offset = sign * (hours * 3600 + minutes * 60);
    } else {
        return std::nullopt;
    }
    // Anything left after the zone makes the whole text invalid.
    if (pos != text.size()) return std::nullopt;

    const std::int64_t days = civil::daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Local time is ahead of GMT by the offset, so it is taken away: 06:00+02:00 is 04:00 GMT.
    const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offset;
    return Date::fromTimeIntervalSince1970(static_cast<double>(seconds) + fraction);
}

}  // namespace foundation
