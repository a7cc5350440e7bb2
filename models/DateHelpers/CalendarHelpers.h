#pragma once
// The two fixed calendars every date of the program is computed in, and the two calendar
// computations the services and screens share.
#include <utility>
#include <vector>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"

namespace kestrova {

// Gregorian, "Europe/Paris", no locale. Created once, on first use; safe to read from any thread.
const foundation::Calendar& gregorianParis();
// Gregorian, GMT (zero seconds from GMT), locale "en_US_POSIX". Created once, on first use.
const foundation::Calendar& gregorianGmtZero();

// The first instants of the 15 consecutive months starting with the month of `currentDate`, in
// `calendar`, numbered from 0. Months the calendar cannot compute are left out.
std::vector<std::pair<int, foundation::Date>> startDateRange(const foundation::Calendar& calendar,
                                                             foundation::Date currentDate);

// True when fewer than 49 whole hours separate the two dates in `calendar` (so 48 h 59 min still
// counts, and a `to` earlier than `from` always does); false when the difference is unknown.
bool isLessThanTwoDaysOld(const foundation::Calendar& calendar, foundation::Date from, foundation::Date to);

}  // namespace kestrova
