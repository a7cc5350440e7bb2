/*
 * Splits the gap between the environment's clock and a date into days, hours and minutes, then
 * hands those components to a shared formatter. Both formatters are function-local statics, so the
 * first caller configures one and every later caller gets the same object.
 */
#include "app/ui/RemainingTime.h"

#include "app/core/AppEnvironment.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/RelativeDateTimeFormatter.h"

namespace kestrova {

const foundation::RelativeDateTimeFormatter& remainingTimeFormatter() {
    static const foundation::RelativeDateTimeFormatter formatter = [] {
        foundation::RelativeDateTimeFormatter f;
        f.setUnitsStyle(foundation::RelativeDateTimeFormatter::UnitsStyle::full);
        // Numeric style keeps a count in the phrase: "in 1 day", not "tomorrow".
        f.setDateTimeStyle(foundation::RelativeDateTimeFormatter::DateTimeStyle::numeric);
        return f;
    }();
    return formatter;
}

const foundation::RelativeDateTimeFormatter& relativeDateFormatter() {
    static const foundation::RelativeDateTimeFormatter formatter = [] {
        foundation::RelativeDateTimeFormatter f;
        f.setUnitsStyle(foundation::RelativeDateTimeFormatter::UnitsStyle::full);
        return f;
    }();
    return formatter;
}

std::string remainingTimeText(foundation::Date date) {
    using foundation::CalendarComponent;
    const auto& clock = AppEnvironment::current().date;
    // Everything is measured from this one reading: a date 26 hours later gives day 1, hour 2,
    // minute 0.
    const auto now = clock();
    // Not clamped: a date in the past reads as the past.
    const auto components = foundation::Calendar::current().dateComponents(
        {CalendarComponent::day, CalendarComponent::hour, CalendarComponent::minute}, now, date);
    return remainingTimeFormatter().localizedString(components);
}

}  // namespace kestrova
