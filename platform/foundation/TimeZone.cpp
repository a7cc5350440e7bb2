#include "platform/foundation/TimeZone.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/IcuSupport.h"

namespace foundation {

namespace {
std::mutex timeZoneOverrideMutex;
std::optional<TimeZone> timeZoneOverride;
}  // namespace

std::optional<TimeZone> TimeZone::fromIdentifier(std::string_view identifier) {
    if (identifier.empty()) return std::nullopt;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu_support::toUnicode(identifier)));
    icu::UnicodeString id;
    zone->getID(id);
    // ICU answers an unknown identifier with its "Etc/Unknown" zone.
    if (icu_support::toUTF8(id) == "Etc/Unknown") return std::nullopt;
    return TimeZone(std::string(identifier));
}

std::optional<TimeZone> TimeZone::fromSecondsFromGMT(int seconds) {
    if (seconds == 0) return gmt();
    if (seconds < -18 * 3600 || seconds > 18 * 3600) return std::nullopt;
    const int magnitude = std::abs(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "GMT%c%02d:%02d", seconds < 0 ? '-' : '+', magnitude / 3600,
                  magnitude / 60 % 60);
    return TimeZone(text);
}

TimeZone TimeZone::gmt() { return TimeZone("GMT"); }

TimeZone TimeZone::current() {
    {
        std::lock_guard lock(timeZoneOverrideMutex);
        if (timeZoneOverride) return *timeZoneOverride;
    }
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    host->getID(id);
    const std::string text = icu_support::toUTF8(id);
    if (text.empty() || text == "Etc/Unknown") return gmt();
    return TimeZone(text);
}

void TimeZone::setCurrentOverride(std::optional<TimeZone> zone) {
    std::lock_guard lock(timeZoneOverrideMutex);
    timeZoneOverride = std::move(zone);
}

int TimeZone::secondsFromGMT(Date date) const {
    if (identifier_ == "GMT" || identifier_ == "UTC") return 0;  // the common case, without ICU
    auto zone = icu_support::toIcu(*this);
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(icu_support::toUDate(date), false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return (raw + dst) / 1000;
}

}  // namespace foundation
