#pragma once
// Durations as words: 5400 seconds with hours and minutes allowed is "1 hour, 30 minutes" in
// English. Thread-safe: the ICU formatter behind it is used under a lock.
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/DateComponents.h"
#include "platform/foundation/Locale.h"

namespace foundation {

class DateComponentsFormatter {
public:
    enum class UnitsStyle {
        positional,   // 1:30:00
        abbreviated,  // 1h 30m
        brief,        // as abbreviated
        shortStyle,   // 1 hr, 30 min
        full,         // 1 hour, 30 minutes
        spellOut,     // one hour, thirty minutes
    };

    // Full units, every unit from days to seconds, the current locale.
    DateComponentsFormatter();
    ~DateComponentsFormatter();
    DateComponentsFormatter(DateComponentsFormatter&&) noexcept;
    DateComponentsFormatter& operator=(DateComponentsFormatter&&) noexcept;
    DateComponentsFormatter(const DateComponentsFormatter&) = delete;
    DateComponentsFormatter& operator=(const DateComponentsFormatter&) = delete;

    void setUnitsStyle(UnitsStyle style);
    // Any of day, hour, minute and second; others are ignored.
    void setAllowedUnits(std::set<CalendarComponent> units);
    void setLocale(Locale locale);
    // At most this many units, largest first (0: no limit).
    void setMaximumUnitCount(int count);

    // The interval split over the allowed units, largest first. The smallest unit is rounded to
    // the nearest whole (halves away from zero); units that come out zero are left out, and a
    // zero duration shows the smallest unit as 0. A negative interval writes its first unit
    // negative. nullopt for a non-finite interval or when no unit is allowed.
    std::optional<std::string> string(double timeInterval) const;
    // The day, hour, minute and second fields given, as they are.
    std::optional<std::string> string(const DateComponents& components) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace foundation
