/*
 * Reads the system clock into a Date and prints dates for diagnostics.
 */
#include "platform/foundation/Date.h"

#include <chrono>
#include <ostream>

#include "platform/foundation/ISO8601DateFormatter.h"

namespace foundation {

Date Date::now() {
    using namespace std::chrono;
    // Whole microseconds since 1970; dividing by 1e6 in floating point keeps the fraction of a
    // second.
    const auto sinceEpoch = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    return fromTimeIntervalSince1970(static_cast<double>(sinceEpoch.count()) / 1e6);
}

std::ostream& operator<<(std::ostream& out, const Date& date) {
    ISO8601DateFormatter iso;
    iso.setFormatsFractionalSeconds(true);
    return out << iso.string(date) << " (" << date.timeIntervalSinceReferenceDate << ")";
}

}  // namespace foundation
