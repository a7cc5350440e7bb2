#pragma once
// A time zone by its IANA identifier ("Europe/Paris", "GMT").
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"

namespace foundation {

class TimeZone {
public:
    // nullopt for an identifier ICU does not know.
    static std::optional<TimeZone> fromIdentifier(std::string_view identifier);
    // A fixed offset; zero is the zone "GMT". nullopt beyond ±18 hours.
    static std::optional<TimeZone> fromSecondsFromGMT(int seconds);
    static TimeZone gmt();
    // The device's zone (TZ, else the system's setting), unless a test replaced it.
    static TimeZone current();
    static void setCurrentOverride(std::optional<TimeZone> zone);

    const std::string& identifier() const { return identifier_; }
    int secondsFromGMT(Date date) const;

    bool operator==(const TimeZone&) const = default;

private:
    explicit TimeZone(std::string identifier) : identifier_(std::move(identifier)) {}
    std::string identifier_;
};

}  // namespace foundation
