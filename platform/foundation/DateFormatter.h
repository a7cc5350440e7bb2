#pragma once
// Dates to text and back with ICU date patterns ("yyyy-MM-dd", "MMMM yyyy"), in a locale and
// time zone, always in the Gregorian calendar. A formatter may be shared between threads: every
// call takes its lock.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace foundation {

class DateFormatter {
public:
    enum class Style { none, shortStyle, mediumStyle, longStyle, fullStyle };

    // The current locale and time zone, an empty format (empty texts) and strict parsing.
    DateFormatter();
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    // The locale's pattern for a template that names fields only ("ddMMMM", "dd/MM/yyyy": the
    // locale decides order and separators). nullopt when ICU has no pattern for it.
    static std::optional<std::string> dateFormatFromTemplate(std::string_view dateTemplate, const Locale& locale);

    std::string dateFormat() const;
    void setDateFormat(std::string_view format);
    // The pattern for the template in the formatter's locale; left empty when there is none.
    void setLocalizedDateFormatFromTemplate(std::string_view dateTemplate);
    // The locale's own date and time patterns; the latest of these and setDateFormat wins.
    void setDateStyle(Style style);
    void setTimeStyle(Style style);

    Locale locale() const;
    void setLocale(Locale locale);
    TimeZone timeZone() const;
    void setTimeZone(TimeZone zone);
    bool isLenient() const;
    void setLenient(bool lenient);

    std::string string(Date date) const;
    // nullopt unless the whole text matches the format.
    std::optional<Date> date(std::string_view text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace foundation
