#pragma once
// The point in time of every message exchanged with the mobile RPC API: whole seconds since
// 1970-01-01T00:00:00Z and nanoseconds to add to them. Built only from a date or by decoding, and
// read only as a date, by encoding, equality or hashing.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/foundation/Date.h"
#include "platform/coding/Codable.h"

namespace kestrova {

class ProtobufTimestamp {
public:
    // Dates whose seconds do not fit (infinite or beyond the signed 64-bit range once moved to
    // 1970) are clamped to the nearest representable timestamp; NaN gives 1970-01-01T00:00:00Z.
    explicit ProtobufTimestamp(foundation::Date date);

    // No normalisation: nanoseconds outside 0..999,999,999 received from the wire shift the date
    // by their full value.
    foundation::Date date() const;

    static ProtobufTimestamp decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;

    bool operator==(const ProtobufTimestamp&) const = default;
    std::size_t hashValue() const;

private:
    // Gives tests the raw members, as the wire carries them.
    friend struct ProtobufTimestampTestAccess;

    ProtobufTimestamp(std::int64_t seconds, std::int32_t nanos) : seconds_(seconds), nanos_(nanos) {}

    std::int64_t seconds_ = 0;
    std::int32_t nanos_ = 0;
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::ProtobufTimestamp> {
    std::size_t operator()(const kestrova::ProtobufTimestamp& t) const noexcept { return t.hashValue(); }
};
