#pragma once
// Gives tests the raw members of a timestamp, as the wire carries them.
#include <cstdint>

#include "models/ProtobufTimestamp/ProtobufTimestamp.h"

namespace kestrova {

struct ProtobufTimestampTestAccess {
    static std::int64_t seconds(const ProtobufTimestamp& t) { return t.seconds_; }
    static std::int32_t nanos(const ProtobufTimestamp& t) { return t.nanos_; }
    static ProtobufTimestamp make(std::int64_t seconds, std::int32_t nanos) { return ProtobufTimestamp(seconds, nanos); }
};

}  // namespace kestrova
