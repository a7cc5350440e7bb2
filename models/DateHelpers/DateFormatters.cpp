/*
 * Builds date and duration formatters from field templates and the current locale. Most accessors
 * keep their formatter in a function-local static, which the language initialises once even under
 * concurrent first calls; parisMonthYearText instead makes a new one each time.
 */
#include "models/DateHelpers/DateFormatters.h"

#include <string_view>

#include "models/DateHelpers/CalendarHelpers.h"
#include "platform/foundation/Locale.h"

namespace kestrova {

namespace {

// The locale is read here, so a cached formatter keeps the pattern of its first use even if the
// locale changes later.
foundation::DateFormatter makeFormatter(std::string_view dateTemplate) {
    foundation::DateFormatter formatter;
    formatter.setDateFormat(
        foundation::DateFormatter::dateFormatFromTemplate(dateTemplate, foundation::Locale::current()).value_or(""));
    return formatter;
}

}  // namespace

const foundation::DateFormatter& monthFormatter() {
    static const auto formatter = makeFormatter("MMMM");
    return formatter;
}

const foundation::DateFormatter& dayMonthFormatter() {
    static const auto formatter = makeFormatter("ddMMMM");
    return formatter;
}

const foundation::DateFormatter& hourMinutesFormatter() {
    static const auto formatter = makeFormatter("HHmm");
    return formatter;
}

const foundation::DateFormatter& monthYearFormatter() {
    static const auto formatter = makeFormatter("MMMMyyyy");
    return formatter;
}

const foundation::DateFormatter& shortMonthYearFormatter() {
    static const auto formatter = makeFormatter("MMMyyyy");
    return formatter;
}

const foundation::DateFormatter& dayFormatter() {
    static const auto formatter = makeFormatter("dd");
    return formatter;
}

const foundation::DateFormatter& dayMonthYearSlashSeparationFormatter() {
    // The slashes belong to the template; the locale's pattern decides which separators appear.
    static const auto formatter = makeFormatter("dd/MM/yy");
    return formatter;
}

const foundation::DateFormatter& dayMonthFullYearSlashSeparationFormatter() {
    static const auto formatter = makeFormatter("dd/MM/yyyy");
    return formatter;
}

std::string parisMonthYearText(foundation::Date date) {
    // Made at each call: the locale is the one current now, as the rows it names are built now.
    auto formatter = makeFormatter("MMMMyyyy");
    // Midnight on 1 May in Paris is 22:00 on 30 April in GMT, so a formatter left in GMT would
    // name April.
    formatter.setTimeZone(gregorianParis().timeZone());
    return formatter.string(date);
}

const foundation::DateComponentsFormatter& minutesComponentsFormatter() {
    // The formatter can be neither copied nor moved: configure it in place.
    struct Minutes {
        foundation::DateComponentsFormatter formatter;
        // Configuring in the constructor lets the static below be const from the start.
        Minutes() {
            formatter.setUnitsStyle(foundation::DateComponentsFormatter::UnitsStyle::full);
            // Minute is the only unit allowed, so longer durations are not split into hours.
            formatter.setAllowedUnits({foundation::CalendarComponent::minute});
        }
    };
    static const Minutes minutes;
    return minutes.formatter;
}

}  // namespace kestrova
