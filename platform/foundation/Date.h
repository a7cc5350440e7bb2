/*
 * Wraps a single double so that dates compare, hash and subtract as plain seconds. The 1970-based
 * functions shift by a fixed offset on the way in and out; the rest work on the stored value
 * directly.
 */
#pragma once
// A point in time, counted as the platform counts it: seconds since 2001-01-01T00:00:00Z.
#include <compare>
#include <cstddef>
#include <functional>
#include <iosfwd>

namespace foundation {

// 31 years with 8 leap days are 11323 days, and 11323 * 86400 = 978307200.
inline constexpr double kTimeIntervalBetween1970AndReferenceDate = 978307200.0;

struct Date {
    double timeIntervalSinceReferenceDate = 0;

    static Date now();
    static Date fromTimeIntervalSince1970(double seconds) {
        return Date{seconds - kTimeIntervalBetween1970AndReferenceDate};
    }
    static Date fromTimeIntervalSinceReferenceDate(double seconds) { return Date{seconds}; }
    static Date distantPast() { return Date{-63114076800.0}; }
    // 730485 days after the reference date, five 400-year Gregorian cycles: 4001-01-01.
    static Date distantFuture() { return Date{63113904000.0}; }

    double timeIntervalSince1970() const {
        return timeIntervalSinceReferenceDate + kTimeIntervalBetween1970AndReferenceDate;
    }
    Date addingTimeInterval(double seconds) const { return Date{timeIntervalSinceReferenceDate + seconds}; }
    double timeIntervalSince(Date other) const {
        return timeIntervalSinceReferenceDate - other.timeIntervalSinceReferenceDate;
    }
    double timeIntervalSinceNow() const { return timeIntervalSince(now()); }

    // The order is partial, as for any double: a NaN date is neither less than, equal to nor
    // greater than another.
    auto operator<=>(const Date&) const = default;
    bool operator==(const Date&) const = default;
};

// For test diagnostics: the UTC internet date-time and the raw seconds.
std::ostream& operator<<(std::ostream& out, const Date& date);

}  // namespace foundation

template <>
struct std::hash<foundation::Date> {
    std::size_t operator()(const foundation::Date& d) const noexcept {
        return std::hash<double>{}(d.timeIntervalSinceReferenceDate);
    }
};
