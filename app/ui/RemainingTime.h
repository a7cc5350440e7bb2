#pragma once
// The phrase for the time left until a date ("in 2 days", "3 hours ago"), shared by the event
// cards, the event details and the job details header, and the two process-wide relative
// formatters behind the app's relative dates.
#include <string>

#include "platform/foundation/Date.h"

namespace foundation {
class RelativeDateTimeFormatter;
}

namespace kestrova {

// Full unit names, numeric phrases; default locale and calendar. Made once, on first use.
const foundation::RelativeDateTimeFormatter& remainingTimeFormatter();
// Full unit names; default style, locale and calendar. Made once, on first use.
const foundation::RelativeDateTimeFormatter& relativeDateFormatter();

// The days, hours and minutes from the environment's current date to `date` in the user's
// calendar, as the remaining-time formatter words them; a past date gives the past phrase.
std::string remainingTimeText(foundation::Date date);

}  // namespace kestrova
