#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/logging/LogLevel.h"
#include "platform/logging/MetadataValue.h"

namespace logging {

// One log call, as a handler receives it. `metadata` is the logger's metadata overlaid with
// the call's own (the call wins on equal keys).
struct LogEntry {
    std::string label;
    Level level = Level::info;
    std::string message;
    Metadata metadata;
    std::string file;
    std::string function;
    std::uint32_t line = 0;
    std::chrono::system_clock::time_point timestamp;
};

// Receives the entries a Logger lets through its level filter. Must be thread-safe: one
// handler may serve many loggers on many threads.
class LogHandler {
public:
    virtual ~LogHandler() = default;
    virtual void log(const LogEntry& entry) = 0;
};

}  // namespace logging
