/*
 * Converts between dates counted in seconds from 2001 and timestamps of whole seconds from 1970
 * plus nanoseconds, and codes and hashes the latter. Converting from a date clamps at the ends of
 * the 64-bit range instead of overflowing, and yields nanos from 0 to 999,999,999.
 */
#include "models/ProtobufTimestamp/ProtobufTimestamp.h"

#include <cmath>
#include <limits>

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

namespace {

constexpr std::int64_t kSecondsFrom1970To2001 = 978'307'200;
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinSeconds = std::numeric_limits<std::int64_t>::min();
// A double holds 2^63 exactly but not the largest int64, so range checks compare against this
// value.
constexpr double kTwoTo63 = 9223372036854775808.0;

}  // namespace

ProtobufTimestamp::ProtobufTimestamp(foundation::Date date) {
    const double t = date.timeIntervalSinceReferenceDate;
    if (std::isnan(t)) return;  // 1970-01-01T00:00:00Z: no instant is nearer than another
    // Rounding down keeps nanos non-negative before 2001 too: t = -0.25 gives w = -1 and
    // 750,000,000 nanos.
    const double w = std::floor(t);
    // Clamped rather than converted out of range, which would be undefined behaviour.
    if (w >= kTwoTo63) {
        seconds_ = kMaxSeconds;
        nanos_ = static_cast<std::int32_t>(kNanosPerSecond - 1);
        return;
    }
    // Strictly less, because -2^63 itself still fits.
    if (w < -kTwoTo63) {
        seconds_ = kMinSeconds;
        nanos_ = 0;
        return;
    }
    std::int64_t seconds = 0;
    if (__builtin_add_overflow(static_cast<std::int64_t>(w), kSecondsFrom1970To2001, &seconds)) {
        seconds_ = kMaxSeconds;
        nanos_ = static_cast<std::int32_t>(kNanosPerSecond - 1);
        return;
    }
    // 0 <= t - w < 1, so n lies in 0..1e9; std::round takes halves away from zero.
    const auto n = static_cast<std::int64_t>(std::round((t - w) * 1e9));
    std::int64_t carried = 0;
    // A fraction such as 0.9999999999 rounds to 1e9 nanos, which becomes one more second and 0
    // nanos.
    if (__builtin_add_overflow(seconds, n / kNanosPerSecond, &carried)) {
        seconds_ = kMaxSeconds;
        nanos_ = static_cast<std::int32_t>(kNanosPerSecond - 1);
        return;
    }
    seconds_ = carried;
    nanos_ = static_cast<std::int32_t>(n % kNanosPerSecond);
}

foundation::Date ProtobufTimestamp::date() const {
    std::int64_t shifted = 0;
    // Seconds within 978,307,200 of the bottom of the range would overflow: clamp to the minimum.
    if (__builtin_sub_overflow(seconds_, kSecondsFrom1970To2001, &shifted)) shifted = kMinSeconds;
    // A double near 8e8 has steps of about 0.12 microseconds, so single nanoseconds may not
    // survive a round trip.
    return foundation::Date{static_cast<double>(nanos_) / 1e9 + static_cast<double>(shifted)};
}

ProtobufTimestamp ProtobufTimestamp::decode(const coding::Decoder& decoder) {
    auto container = decoder.container();
    const auto seconds = container.decode<std::int64_t>("seconds");
    // Only nanos may be absent; seconds is required.
    const auto nanos = container.decodeIfPresent<std::int32_t>("nanos").value_or(0);
    return ProtobufTimestamp(seconds, nanos);
}

void ProtobufTimestamp::encode(coding::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode("seconds", seconds_);
    container.encode("nanos", nanos_);
}

std::size_t ProtobufTimestamp::hashValue() const {
    std::size_t seed = std::hash<std::int64_t>{}(seconds_);
    // The shifts mix the seconds' hash in again, so the two fields do not play interchangeable
    // parts.
    seed ^= std::hash<std::int32_t>{}(nanos_) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    return seed;
}

}  // namespace kestrova
