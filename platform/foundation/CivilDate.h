#pragma once
// Proleptic Gregorian date arithmetic on day counts since 1970-01-01, shared by every fixed-form
// date parser and formatter (the decoder's fast path and the ISO 8601 formatter). Header-only and
// constexpr so the hot paths inline it. Algorithms after H. Hinnant's "chrono-compatible low-level
// date algorithms".
#include <cstdint>

namespace foundation::civil {

struct YearMonthDay {
    std::int64_t year;
    unsigned month;  // 1...12
    unsigned day;    // 1...31
};

// Days since 1970-01-01 of a valid date (month 1...12, day within the month).
constexpr std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

constexpr YearMonthDay civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}

constexpr bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Month 1...12.
constexpr unsigned daysInMonth(std::int64_t year, unsigned month) {
    constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Floor division of a second count into whole days and the second of that day (0...86399).
struct DayAndSecond {
    std::int64_t day;
    std::int64_t second;
};
constexpr DayAndSecond splitSeconds(std::int64_t secondsSince1970) {
    std::int64_t day = secondsSince1970 / 86400;
    std::int64_t second = secondsSince1970 % 86400;
    if (second < 0) {
        second += 86400;
        day -= 1;
    }
    return {day, second};
}

static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(2000, 3, 1) == 11017);
static_assert(civilFromDays(-1).year == 1969 && civilFromDays(-1).month == 12 && civilFromDays(-1).day == 31);
static_assert(daysInMonth(2000, 2) == 29 && daysInMonth(1900, 2) == 28);

}  // namespace foundation::civil
