#pragma once
// Phrases for a time relative to another: "in 2 days", "3 hours ago", "tomorrow".
// Thread-safe: the ICU formatter behind it is used under a lock.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateComponents.h"
#include "platform/foundation/Locale.h"

namespace foundation {

class RelativeDateTimeFormatter {
public:
    enum class UnitsStyle { full, spellOut, shortStyle, abbreviated };
    // numeric: "in 1 day"; named: "tomorrow", where the language has a word for it.
    enum class DateTimeStyle { numeric, named };

    // Full units, numeric style, the current locale and calendar.
    RelativeDateTimeFormatter();
    ~RelativeDateTimeFormatter();
    RelativeDateTimeFormatter(RelativeDateTimeFormatter&&) noexcept;
    RelativeDateTimeFormatter& operator=(RelativeDateTimeFormatter&&) noexcept;
    RelativeDateTimeFormatter(const RelativeDateTimeFormatter&) = delete;
    RelativeDateTimeFormatter& operator=(const RelativeDateTimeFormatter&) = delete;

    void setUnitsStyle(UnitsStyle style);
    void setDateTimeStyle(DateTimeStyle style);
    void setLocale(Locale locale);
    void setCalendar(Calendar calendar);

    // The largest calendar unit (year, month, week, day, hour, minute, second) in which `date`
    // differs from `reference`, counted in the formatter's calendar and truncated towards zero.
    std::string localizedString(Date date, Date reference) const;
    // The largest non-zero field among year, month, weekOfMonth/weekOfYear, day, hour, minute and
    // second; all zero reads as now ("in 0 seconds" when numeric).
    std::string localizedString(const DateComponents& components) const;
    // The date that lies the interval (seconds) from now, relative to now.
    std::string localizedString(double timeInterval) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace foundation
