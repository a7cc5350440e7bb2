#pragma once
// The internet date-time form of ISO 8601 (RFC 3339): 2023-04-05T06:07:08Z.
// Writes in the formatter's zone ("Z" for a zero offset, else "+01:00"); reads "Z" or any
// "±hh:mm" / "±hhmm" offset. Fractional seconds are written (milliseconds) and required on read
// only when asked for; without that option a text with a fraction does not parse.
// Immutable once configured, so one formatter may serve several threads.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/foundation/TimeZone.h"

namespace foundation {

class ISO8601DateFormatter {
public:
    ISO8601DateFormatter() = default;

    bool formatsFractionalSeconds() const { return fractionalSeconds_; }
    void setFormatsFractionalSeconds(bool on) { fractionalSeconds_ = on; }
    const TimeZone& timeZone() const { return zone_; }
    void setTimeZone(TimeZone zone) { zone_ = std::move(zone); }

    std::string string(Date date) const;
    std::optional<Date> date(std::string_view text) const;

private:
    bool fractionalSeconds_ = false;
    TimeZone zone_ = TimeZone::gmt();
};

}  // namespace foundation
