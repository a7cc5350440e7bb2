/*
 * Holds calendar fields that may each be absent, and spans of time. The enum lets callers pick a
 * field at run time: value and setValue both go through one private switch that maps an enumerator
 * to its member.
 */
#pragma once
#include <optional>

#include "platform/foundation/Date.h"

namespace foundation {

enum class CalendarComponent {
    era,
    year,
    month,
    day,
    hour,
    minute,
    second,
    nanosecond,
    weekday,
    weekOfMonth,
    weekOfYear,
};

// A date broken into calendar fields; any field may be absent. month and day count from 1,
// weekday from 1 (Sunday) to 7 (Saturday).
struct DateComponents {
    std::optional<int> era = std::nullopt;
    std::optional<int> year = std::nullopt;
    std::optional<int> month = std::nullopt;
    std::optional<int> day = std::nullopt;
    std::optional<int> hour = std::nullopt;
    std::optional<int> minute = std::nullopt;
    std::optional<int> second = std::nullopt;
    std::optional<int> nanosecond = std::nullopt;
    std::optional<int> weekday = std::nullopt;
    std::optional<int> weekOfMonth = std::nullopt;
    std::optional<int> weekOfYear = std::nullopt;

    // The const_cast lets reading share the switch with setValue; the field is only copied out, so
    // a const object is not modified.
    std::optional<int> value(CalendarComponent component) const { return const_cast<DateComponents*>(this)->field(component); }
    void setValue(CalendarComponent component, std::optional<int> value) { field(component) = value; }

    bool operator==(const DateComponents&) const = default;

private:
    // Returns a reference so that setValue can assign through it. A new enumerator needs its own
    // case here, or it would read and write era.
    std::optional<int>& field(CalendarComponent component) {
        switch (component) {
            case CalendarComponent::era: return era;
            case CalendarComponent::year: return year;
            case CalendarComponent::month: return month;
            case CalendarComponent::day: return day;
            case CalendarComponent::hour: return hour;
            case CalendarComponent::minute: return minute;
            case CalendarComponent::second: return second;
            case CalendarComponent::nanosecond: return nanosecond;
            case CalendarComponent::weekday: return weekday;
            case CalendarComponent::weekOfMonth: return weekOfMonth;
            case CalendarComponent::weekOfYear: return weekOfYear;
        }
        // Reached only by a value outside the enumerators; a reference has to be returned.
        return era;
    }
};

// A span of time from start, duration seconds long.
struct DateInterval {
    Date start;
    double duration = 0;

    Date end() const { return start.addingTimeInterval(duration); }
    // Both ends belong to the interval: start 100 with duration 50 contains 100 and 150, so
    // adjoining intervals share their boundary.
    bool contains(Date date) const { return date >= start && date <= end(); }
    bool operator==(const DateInterval&) const = default;
};

}  // namespace foundation
