#pragma once
// Writes one line per entry to a stream (standard error by default):
// "2026-01-02T03:04:05.678Z error Network: Fail to save jobAd key=value (File.cpp:42 function)".
// Lines from different threads never interleave.
#include <iosfwd>
#include <mutex>
#include <string>

#include "platform/logging/LogHandler.h"

namespace logging {

class StreamLogHandler final : public LogHandler {
public:
    StreamLogHandler();                         // standard error
    explicit StreamLogHandler(std::ostream& stream);  // the stream must outlive the handler
    void log(const LogEntry& entry) override;

    static std::string format(const LogEntry& entry);

private:
    std::ostream* stream_;
    std::mutex mutex_;
};

}  // namespace logging
