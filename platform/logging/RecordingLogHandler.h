#pragma once
// Keeps every entry it receives, for tests and debugging; thread-safe.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/logging/LogHandler.h"

namespace logging {

class RecordingLogHandler final : public LogHandler {
public:
    void log(const LogEntry& entry) override;

    std::vector<LogEntry> entries() const;
    std::vector<std::string> messages() const;
    std::vector<LogEntry> entries(Level level) const;
    std::size_t count() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

}  // namespace logging
