#pragma once
// Dates as ISO 8601 internet date-and-time text, whole seconds, in UTC: 2024-03-05T14:07:09Z.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"

namespace kestrova {

// The fraction of a second is dropped (rounded down).
std::string formatInternetDateTime(foundation::Date date);
// Accepts exactly year-month-day "T" hours:minutes:seconds with "Z" or a "+hh:mm"/"-hh:mm" offset,
// no fraction; nothing for any other text or an impossible date.
std::optional<foundation::Date> parseInternetDateTime(std::string_view text);

}  // namespace kestrova
