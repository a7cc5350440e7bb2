#pragma once
// The Gregorian calendar in a given time zone and locale (ICU behind a private implementation).
// A value: copies are independent, and one value may be used from several threads at once.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/DateComponents.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace foundation {

class Calendar {
public:
    enum class Identifier { gregorian };

    // In the device's time zone, without a locale (weeks start on Sunday).
    explicit Calendar(Identifier identifier = Identifier::gregorian);
    Calendar(Identifier identifier, TimeZone timeZone, std::optional<Locale> locale = std::nullopt);
    // The user's calendar: Gregorian, the device's time zone and the current locale.
    static Calendar current();

    Identifier identifier() const { return Identifier::gregorian; }
    const TimeZone& timeZone() const { return timeZone_; }
    void setTimeZone(TimeZone timeZone);
    const std::optional<Locale>& locale() const { return locale_; }
    void setLocale(std::optional<Locale> locale);
    // 1 = Sunday ... 7 = Saturday; from the locale unless set.
    int firstWeekday() const;
    void setFirstWeekday(int weekday);

    int component(CalendarComponent component, Date date) const;
    DateComponents dateComponents(const std::set<CalendarComponent>& components, Date date) const;
    // The difference from `from` to `to` in the given components, largest first; each smaller
    // component holds what the larger ones leave. Truncated towards zero, negative when to < from.
    DateComponents dateComponents(const std::set<CalendarComponent>& components, Date from, Date to) const;

    // The date of the fields given (era, year, month, day, hour, minute, second, nanosecond);
    // missing ones take their lowest value, out-of-range ones carry over (day 32 of January is
    // 1 February). Weekday and week fields are ignored. nullopt without any field.
    std::optional<Date> date(const DateComponents& components) const;
    // Adds the fields given, largest first; a day that the target month lacks becomes its last
    // day (31 January + 1 month = 28 or 29 February).
    std::optional<Date> dateByAdding(const DateComponents& components, Date date) const;
    std::optional<Date> dateByAdding(CalendarComponent component, int value, Date date) const;

    Date startOfDay(Date date) const;
    Date startOfMonth(Date date) const;
    // The interval of the year, month, week (weekOfYear, weekOfMonth), day, hour, minute or
    // second that holds the date; nullopt for the other components.
    std::optional<DateInterval> dateInterval(CalendarComponent component, Date date) const;
    // Days in the month that holds the date.
    int numberOfDaysInMonth(Date date) const;

    // Names of months (January first) and weekdays (Sunday first) in the calendar's locale, or
    // the current locale when it has none. Stand-alone forms are the ones a name takes on its
    // own (a picker's row, a card's month), which some languages inflect apart from the form
    // inside a date ("января" against "январь").
    std::vector<std::string> monthSymbols() const;
    std::vector<std::string> shortMonthSymbols() const;
    std::vector<std::string> standaloneMonthSymbols() const;
    std::vector<std::string> shortStandaloneMonthSymbols() const;
    std::vector<std::string> weekdaySymbols() const;
    std::vector<std::string> shortWeekdaySymbols() const;
    std::vector<std::string> standaloneWeekdaySymbols() const;
    std::vector<std::string> shortStandaloneWeekdaySymbols() const;

    bool isDateInSameDay(Date a, Date b) const;
    bool isDateInToday(Date date, Date now = Date::now()) const;
    bool isDateInYesterday(Date date, Date now = Date::now()) const;
    bool isDateInTomorrow(Date date, Date now = Date::now()) const;

    bool operator==(const Calendar& other) const;

private:
    struct Impl;
    void rebuild();

    TimeZone timeZone_;
    std::optional<Locale> locale_;
    std::optional<int> firstWeekday_;
    std::shared_ptr<const Impl> impl_;
};

}  // namespace foundation
