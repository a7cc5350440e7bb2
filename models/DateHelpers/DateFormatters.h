#pragma once
// The shared date and duration formatters, so that every date of the program is shown with the
// same formats. Each is created once per process, on first use, with the locale and time zone
// current at that moment, and then only read (every call is thread-safe); callers must not
// reconfigure them.
#include <string>

#include "platform/foundation/DateComponentsFormatter.h"
#include "platform/foundation/DateFormatter.h"

namespace kestrova {

// Each formatter's date format is the current locale's pattern for its template (the locale
// chooses the order and separators of the fields); empty when the locale has no pattern for it.
const foundation::DateFormatter& monthFormatter();                            // "MMMM"
const foundation::DateFormatter& dayMonthFormatter();                         // "ddMMMM"
const foundation::DateFormatter& hourMinutesFormatter();                      // "HHmm"
const foundation::DateFormatter& monthYearFormatter();                        // "MMMMyyyy"
const foundation::DateFormatter& shortMonthYearFormatter();                   // "MMMyyyy"
const foundation::DateFormatter& dayFormatter();                              // "dd"
const foundation::DateFormatter& dayMonthYearSlashSeparationFormatter();      // "dd/MM/yy"
const foundation::DateFormatter& dayMonthFullYearSlashSeparationFormatter();  // "dd/MM/yyyy"

// A month and its year ("MMMMyyyy" in the current locale) named in the Paris calendar. A start
// date's month begins at midnight Paris time, which is still the month before further west, so
// every screen that names such a month names it here, whatever the process's zone.
std::string parisMonthYearText(foundation::Date date);

// Minutes only, with the unit's full name ("5 minutes").
const foundation::DateComponentsFormatter& minutesComponentsFormatter();

}  // namespace kestrova
