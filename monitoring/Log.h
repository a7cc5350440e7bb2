#pragma once
// One buffered log entry as SaveLogs receives it.
#include <chrono>
#include <cstddef>
#include <string>

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"
#include "platform/logging/LogLevel.h"
#include "platform/logging/MetadataValue.h"

namespace kestrova {

struct Log {
    std::string timestamp;  // "%Y-%m-%dT%H:%M:%SZ", UTC, whole seconds
    logging::Level level = logging::Level::info;
    std::string message;
    logging::Metadata data;

    // Keys of `data` go out and come back exactly as held. A data value that is neither a
    // string, an object nor an array fails to decode as data corrupted.
    void encode(coding::Encoder& encoder) const;
    static Log decode(const coding::Decoder& decoder);

    static std::string formatTimestamp(std::chrono::system_clock::time_point time);

    friend bool operator==(const Log& a, const Log& b) = default;
};

struct LogHash {
    std::size_t operator()(const Log& log) const;
};

}  // namespace kestrova
