/*
 * Supplies two fixed calendars, each built on first use and then shared, along with a list of
 * month starts and a test of a date's age. The two computations take their calendar as an argument
 * and keep no state.
 */
#include "models/DateHelpers/CalendarHelpers.h"

#include <cmath>

namespace kestrova {

// A missing zone makes value() throw; the static then stays uninitialised, and the next call tries
// again.
const foundation::Calendar& gregorianParis() {
    // The zone must exist: without it every date shown would be wrong, so there is no fallback.
    static const foundation::Calendar calendar(foundation::Calendar::Identifier::gregorian,
                                               foundation::TimeZone::fromIdentifier("Europe/Paris").value());
    return calendar;
}

const foundation::Calendar& gregorianGmtZero() {
    static const foundation::Calendar calendar(foundation::Calendar::Identifier::gregorian,
                                               foundation::TimeZone::fromSecondsFromGMT(0).value(),
                                               foundation::Locale("en_US_POSIX"));
    return calendar;
}

std::vector<std::pair<int, foundation::Date>> startDateRange(const foundation::Calendar& calendar,
                                                             foundation::Date currentDate) {
    constexpr int kMonths = 15;
    std::vector<foundation::Date> shifted;
    shifted.reserve(kMonths);
    for (int i = 0; i < kMonths; ++i) {
        // Each shift counts from currentDate, not from the previous result, so one month that
        // fails does not stop the later ones.
        if (auto date = calendar.dateByAdding(foundation::CalendarComponent::month, i, currentDate)) {
            shifted.push_back(*date);
        }
    }
    std::vector<std::pair<int, foundation::Date>> range;
    range.reserve(shifted.size());
    for (const auto& date : shifted) {
        if (auto month = calendar.dateInterval(foundation::CalendarComponent::month, date)) {
            // Numbered by position in the result, so a month left out makes no gap in the numbers.
            range.emplace_back(static_cast<int>(range.size()), month->start);
        }
    }
    return range;
}

bool isLessThanTwoDaysOld(const foundation::Calendar& calendar, foundation::Date from, foundation::Date to) {
    // NaN and infinite dates are turned away before any calendar arithmetic.
    if (!std::isfinite(from.timeIntervalSinceReferenceDate) || !std::isfinite(to.timeIntervalSinceReferenceDate)) {
        return false;
    }
    const auto hours = calendar.dateComponents({foundation::CalendarComponent::hour}, from, to).hour;
    return hours.has_value() && *hours < 49;
}

}  // namespace kestrova
