/*
 * Does Gregorian date arithmetic in a chosen time zone and locale by driving ICU. The time zone,
 * locale and optional first weekday are the settings; rebuild() turns them into a fresh ICU
 * calendar, and the date calculations clone it, set a time on the clone and read the answer from
 * that. dateInterval finds where a unit starts and ends, and the start-of-day, same-day, yesterday
 * and tomorrow questions all rest on it. The month and weekday names come straight from ICU's
 * symbol tables for the locale, without the calendar.
 */
#include "platform/foundation/Calendar.h"

#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>

#include <cmath>

#include "platform/foundation/IcuSupport.h"

namespace foundation {

using icu_support::fromUDate;
using icu_support::toUDate;

// A configured ICU calendar that is never changed after creation; every operation works on a
// clone, since ICU calendars keep state while they compute.
struct Calendar::Impl {
    // Copies of a Calendar share this object through impl_, and the const there does not reach
    // through this pointer. Code must therefore not call a changing ICU method on it directly, but
    // on a clone().
    std::unique_ptr<icu::Calendar> prototype;

    std::unique_ptr<icu::Calendar> clone() const { return std::unique_ptr<icu::Calendar>(prototype->clone()); }
};

namespace {

// Empty for nanosecond, which has no ICU field, so a caller must deal with that component before
// it dereferences the result.
std::optional<UCalendarDateFields> icuField(CalendarComponent component) {
    switch (component) {
        case CalendarComponent::era: return UCAL_ERA;
        case CalendarComponent::year: return UCAL_YEAR;
        case CalendarComponent::month: return UCAL_MONTH;
        case CalendarComponent::day: return UCAL_DATE;
        case CalendarComponent::hour: return UCAL_HOUR_OF_DAY;
        case CalendarComponent::minute: return UCAL_MINUTE;
        case CalendarComponent::second: return UCAL_SECOND;
        case CalendarComponent::weekday: return UCAL_DAY_OF_WEEK;
        case CalendarComponent::weekOfMonth: return UCAL_WEEK_OF_MONTH;
        case CalendarComponent::weekOfYear: return UCAL_WEEK_OF_YEAR;
        case CalendarComponent::nanosecond: return std::nullopt;
    }
    return std::nullopt;
}

// Turns ICU's numbering into this library's: ICU counts months from 0, so January's 0 becomes 1.
// ICU goes no finer than milliseconds, so 250 ms reads as 250,000,000 nanoseconds.
int read(icu::Calendar& cal, CalendarComponent component) {
    UErrorCode status = U_ZERO_ERROR;
    if (component == CalendarComponent::nanosecond) return cal.get(UCAL_MILLISECOND, status) * 1000000;
    const int value = cal.get(*icuField(component), status);
    return component == CalendarComponent::month ? value + 1 : value;
}

// False for NaN and infinities, which have no calendar fields.
bool validDate(Date date) { return std::isfinite(date.timeIntervalSinceReferenceDate); }

}  // namespace

Calendar::Calendar(Identifier) : Calendar(Identifier::gregorian, TimeZone::current()) {}

Calendar::Calendar(Identifier, TimeZone timeZone, std::optional<Locale> locale)
    : timeZone_(std::move(timeZone)), locale_(std::move(locale)) {
    rebuild();
}

Calendar Calendar::current() { return Calendar(Identifier::gregorian, TimeZone::current(), Locale::current()); }

// rebuild() must follow the change, since the calculations look at the ICU calendar and not at
// timeZone_. Copies made earlier keep their own zone, because impl_ is replaced rather than
// altered.
void Calendar::setTimeZone(TimeZone timeZone) {
    timeZone_ = std::move(timeZone);
    rebuild();
}

void Calendar::setLocale(std::optional<Locale> locale) {
    locale_ = std::move(locale);
    rebuild();
}

// A number outside 1 to 7 is ignored and the earlier setting stays. The choice is stored apart
// from the ICU calendar, so it outlives a later change of locale or time zone.
void Calendar::setFirstWeekday(int weekday) {
    if (weekday < 1 || weekday > 7) return;
    firstWeekday_ = weekday;
    rebuild();
}

// Asks the ICU calendar rather than firstWeekday_, so it also answers with the locale's own first
// day when none was set.
int Calendar::firstWeekday() const { return impl_->prototype->getFirstDayOfWeek(); }

void Calendar::rebuild() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = locale_ ? icu_support::toIcu(*locale_) : icu::Locale("en_US_POSIX");
    // ICU's constructor adopts the time zone, hence release().
    auto cal = std::make_unique<icu::GregorianCalendar>(icu_support::toIcu(timeZone_).release(), locale, status);
    if (U_FAILURE(status)) cal = std::make_unique<icu::GregorianCalendar>(status);
    // Must come after construction, which takes the first weekday from the locale.
    if (firstWeekday_) cal->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(*firstWeekday_));
    auto impl = std::make_shared<Impl>();
    impl->prototype = std::move(cal);
    impl_ = std::move(impl);
}

// Compares the first weekday in effect, not the stored option: a calendar set to Sunday equals one
// whose locale already starts weeks on Sunday, if zone and locale match.
bool Calendar::operator==(const Calendar& other) const {
    return timeZone_ == other.timeZone_ && locale_ == other.locale_ && firstWeekday() == other.firstWeekday();
}

int Calendar::component(CalendarComponent component, Date date) const {
    auto cal = impl_->clone();
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(toUDate(date), status);
    return read(*cal, component);
}

DateComponents Calendar::dateComponents(const std::set<CalendarComponent>& components, Date date) const {
    auto cal = impl_->clone();
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(toUDate(date), status);
    DateComponents out;
    for (auto component : components) out.setValue(component, read(*cal, component));
    return out;
}

// Each step measures what the previous ones left, so from 10 January to 15 March, asked for months
// and days, gives 2 months and 5 days. Components missing from `order`, such as weekday, get no
// value. A date that is not finite gives a result with no fields.
DateComponents Calendar::dateComponents(const std::set<CalendarComponent>& components, Date from, Date to) const {
    DateComponents out;
    if (!validDate(from) || !validDate(to)) return out;
    auto cal = impl_->clone();
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(toUDate(from), status);
    const UDate target = toUDate(to);
    // Largest first; fieldDifference moves the calendar on by the difference it returns.
    static constexpr CalendarComponent order[] = {
        CalendarComponent::era,    CalendarComponent::year,       CalendarComponent::month,
        CalendarComponent::weekOfYear, CalendarComponent::weekOfMonth, CalendarComponent::day,
        CalendarComponent::hour,   CalendarComponent::minute,     CalendarComponent::second,
    };
    for (auto component : order) {
        if (!components.count(component)) continue;
        // A week of the month is as long as a week of the year, so both are counted with one
        // field. When both are asked for, weekOfYear comes first and takes all the whole weeks.
        const auto field = component == CalendarComponent::weekOfMonth ? UCAL_WEEK_OF_YEAR : *icuField(component);
        // Cleared for each component, because ICU calls do nothing once the status holds a
        // failure.
        status = U_ZERO_ERROR;
        const int difference = cal->fieldDifference(target, field, status);
        out.setValue(component, U_SUCCESS(status) ? difference : 0);
    }
    if (components.count(CalendarComponent::nanosecond)) {
        status = U_ZERO_ERROR;
        // Both times are in milliseconds, so a remainder of 1.5 becomes 1,500,000 nanoseconds.
        const double rest = (target - cal->getTime(status)) * 1e6;
        out.nanosecond = static_cast<int>(std::trunc(rest));
    }
    return out;
}

std::optional<Date> Calendar::date(const DateComponents& c) const {
    if (!c.era && !c.year && !c.month && !c.day && !c.hour && !c.minute && !c.second && !c.nanosecond)
        return std::nullopt;
    auto cal = impl_->clone();
    // The clone still carries the time its prototype was created with. Without clear(), fields not
    // set below, such as the milliseconds, would leak into the result.
    cal->clear();
    if (c.era) cal->set(UCAL_ERA, *c.era);
    cal->set(UCAL_YEAR, c.year.value_or(1));
    cal->set(UCAL_MONTH, c.month.value_or(1) - 1);
    cal->set(UCAL_DATE, c.day.value_or(1));
    cal->set(UCAL_HOUR_OF_DAY, c.hour.value_or(0));
    cal->set(UCAL_MINUTE, c.minute.value_or(0));
    cal->set(UCAL_SECOND, c.second.value_or(0));
    UErrorCode status = U_ZERO_ERROR;
    const UDate time = cal->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    // Nanoseconds are added as seconds afterwards, since ICU's finest field is the millisecond.
    return fromUDate(time).addingTimeInterval(c.nanosecond.value_or(0) / 1e9);
}

std::optional<Date> Calendar::dateByAdding(const DateComponents& c, Date date) const {
    if (!validDate(date)) return std::nullopt;
    auto cal = impl_->clone();
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(toUDate(date), status);
    // The order matters because ICU shortens a day the month lacks: in a common year, 30 January
    // plus 1 month and 1 day goes to 28 February, then 1 March, while days first would end on 28
    // February. Both week fields add weeks, and weekday adds plain days.
    const std::pair<std::optional<int>, UCalendarDateFields> steps[] = {
        {c.era, UCAL_ERA},       {c.year, UCAL_YEAR},     {c.month, UCAL_MONTH},
        {c.weekOfYear, UCAL_WEEK_OF_YEAR}, {c.weekOfMonth, UCAL_WEEK_OF_YEAR}, {c.day, UCAL_DATE},
        {c.weekday, UCAL_DATE},  {c.hour, UCAL_HOUR_OF_DAY}, {c.minute, UCAL_MINUTE},
        {c.second, UCAL_SECOND},
    };
    for (const auto& [value, field] : steps)
        if (value && *value != 0) cal->add(field, *value, status);
    const UDate time = cal->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    // Sub-millisecond parts are kept from the original date rather than rounded by ICU.
    const double fraction = toUDate(date) - std::floor(toUDate(date));
    return fromUDate(time + fraction).addingTimeInterval(c.nanosecond.value_or(0) / 1e9);
}

std::optional<Date> Calendar::dateByAdding(CalendarComponent component, int value, Date date) const {
    DateComponents c;
    c.setValue(component, value);
    return dateByAdding(c, date);
}

// Gives the date itself back when dateInterval has no answer, as for a date that is not finite.
Date Calendar::startOfDay(Date date) const {
    const auto day = dateInterval(CalendarComponent::day, date);
    return day ? day->start : date;
}

Date Calendar::startOfMonth(Date date) const {
    const auto month = dateInterval(CalendarComponent::month, date);
    return month ? month->start : date;
}

// Moves a clone back to the start of the unit, then adds one unit to find the end. The cases run
// from large to small and fall through, so a year resets the month, day, hour, minute, second and
// millisecond, while an hour resets just the last three.
std::optional<DateInterval> Calendar::dateInterval(CalendarComponent component, Date date) const {
    if (!validDate(date)) return std::nullopt;
    auto cal = impl_->clone();
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(toUDate(date), status);
    UCalendarDateFields unit;
    switch (component) {
        case CalendarComponent::year:
            cal->set(UCAL_MONTH, 0);
            [[fallthrough]];
        case CalendarComponent::month:
            cal->set(UCAL_DATE, 1);
            [[fallthrough]];
        case CalendarComponent::day:
            cal->set(UCAL_HOUR_OF_DAY, 0);
            [[fallthrough]];
        case CalendarComponent::hour:
            cal->set(UCAL_MINUTE, 0);
            [[fallthrough]];
        case CalendarComponent::minute:
            cal->set(UCAL_SECOND, 0);
            [[fallthrough]];
        case CalendarComponent::second:
            cal->set(UCAL_MILLISECOND, 0);
            unit = *icuField(component);
            break;
        case CalendarComponent::weekOfYear:
        case CalendarComponent::weekOfMonth: {
            // Days since the week began; the 7 keeps the result from going negative. With weeks
            // from Monday (2), a Wednesday (4) gives 2 and a Sunday (1) gives 6.
            const int back = (cal->get(UCAL_DAY_OF_WEEK, status) - cal->getFirstDayOfWeek() + 7) % 7;
            // add() rather than set(), so that a week may begin in the previous month or year.
            cal->add(UCAL_DATE, -back, status);
            cal->set(UCAL_HOUR_OF_DAY, 0);
            cal->set(UCAL_MINUTE, 0);
            cal->set(UCAL_SECOND, 0);
            cal->set(UCAL_MILLISECOND, 0);
            unit = UCAL_WEEK_OF_YEAR;
            break;
        }
        default:
            return std::nullopt;
    }
    const UDate start = cal->getTime(status);
    // The end comes from the calendar and not from a fixed length, so a day on which the clocks go
    // forward an hour lasts 82,800 seconds.
    cal->add(unit, 1, status);
    const UDate end = cal->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return DateInterval{fromUDate(start), (end - start) / 1000.0};
}

int Calendar::numberOfDaysInMonth(Date date) const {
    auto cal = impl_->clone();
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(toUDate(date), status);
    return cal->getActualMaximum(UCAL_DATE, status);
}

bool Calendar::isDateInSameDay(Date a, Date b) const { return startOfDay(a) == startOfDay(b); }

bool Calendar::isDateInToday(Date date, Date now) const { return isDateInSameDay(date, now); }

// Steps back by a calendar day rather than 86,400 seconds, so days of 23 or 25 hours do not throw
// it off.
bool Calendar::isDateInYesterday(Date date, Date now) const {
    const auto yesterday = dateByAdding(CalendarComponent::day, -1, startOfDay(now));
    return yesterday && isDateInSameDay(date, *yesterday);
}

bool Calendar::isDateInTomorrow(Date date, Date now) const {
    const auto tomorrow = dateByAdding(CalendarComponent::day, 1, startOfDay(now));
    return tomorrow && isDateInSameDay(date, *tomorrow);
}

namespace {

enum class SymbolKind { months, weekdays };

// Empty when ICU has no symbols to give, so callers should check before indexing. `names` points
// into `table`, which is why the texts are copied out before it goes.
std::vector<std::string> symbols(const std::optional<Locale>& locale, SymbolKind kind,
                                 icu::DateFormatSymbols::DtContextType context,
                                 icu::DateFormatSymbols::DtWidthType width) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols table(icu_support::toIcu(locale.value_or(Locale::current())), "gregorian", status);
    if (U_FAILURE(status)) return {};
    int32_t count = 0;
    const icu::UnicodeString* names =
        kind == SymbolKind::months ? table.getMonths(count, context, width) : table.getWeekdays(count, context, width);
    std::vector<std::string> out;
    // ICU's weekday list keeps an empty slot 0, so that Sunday is 1 as in its calendar fields.
    for (int32_t i = kind == SymbolKind::weekdays ? 1 : 0; i < count; ++i) out.push_back(icu_support::toUTF8(names[i]));
    return out;
}

// Each public method below pairs one context with one width. Nothing is cached, so every call
// builds a new ICU symbol table.
constexpr auto kFormat = icu::DateFormatSymbols::FORMAT;
constexpr auto kStandalone = icu::DateFormatSymbols::STANDALONE;
constexpr auto kWide = icu::DateFormatSymbols::WIDE;
constexpr auto kShort = icu::DateFormatSymbols::ABBREVIATED;

}  // namespace

std::vector<std::string> Calendar::monthSymbols() const { return symbols(locale_, SymbolKind::months, kFormat, kWide); }
std::vector<std::string> Calendar::shortMonthSymbols() const { return symbols(locale_, SymbolKind::months, kFormat, kShort); }
std::vector<std::string> Calendar::standaloneMonthSymbols() const {
    return symbols(locale_, SymbolKind::months, kStandalone, kWide);
}
std::vector<std::string> Calendar::shortStandaloneMonthSymbols() const {
    return symbols(locale_, SymbolKind::months, kStandalone, kShort);
}
std::vector<std::string> Calendar::weekdaySymbols() const { return symbols(locale_, SymbolKind::weekdays, kFormat, kWide); }
std::vector<std::string> Calendar::shortWeekdaySymbols() const {
    return symbols(locale_, SymbolKind::weekdays, kFormat, kShort);
}
std::vector<std::string> Calendar::standaloneWeekdaySymbols() const {
    return symbols(locale_, SymbolKind::weekdays, kStandalone, kWide);
}
std::vector<std::string> Calendar::shortStandaloneWeekdaySymbols() const {
    return symbols(locale_, SymbolKind::weekdays, kStandalone, kShort);
}

}  // namespace foundation
