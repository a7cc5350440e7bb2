/*
 * Formats an entry as one line and writes it to a stream. Formatting needs no shared state, so it
 * runs before the lock is taken, and the mutex is held just for the write and flush.
 */
#include "platform/logging/StreamLogHandler.h"

#include <cstdio>
#include <ctime>
#include <iostream>

namespace logging {

StreamLogHandler::StreamLogHandler() : stream_(&std::cerr) {}

StreamLogHandler::StreamLogHandler(std::ostream& stream) : stream_(&stream) {}

std::string StreamLogHandler::format(const LogEntry& entry) {
    const auto sinceEpoch = entry.timestamp.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    // The part left after whole seconds: 1500 ms since the epoch splits into 1 s and 500 ms.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
    const std::time_t time = seconds.count();
    std::tm utc{};
    // gmtime_r fills the caller's struct, so concurrent calls share no buffer.
    gmtime_r(&time, &utc);
    char stamp[96];
    // tm counts years from 1900 and months from 0, hence the two offsets.
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));

    std::string line = stamp;
    line += ' ';
    line += toString(entry.level);
    line += ' ';
    line += entry.label;
    line += ": ";
    line += entry.message;
    if (!entry.metadata.empty()) {
        line += ' ';
        line += describe(entry.metadata);
    }
    // Keeps the last path component: "src/net/File.cpp" becomes "File.cpp".
    const auto slash = entry.file.find_last_of('/');
    line += " (";
    line += slash == std::string::npos ? entry.file : entry.file.substr(slash + 1);
    line += ':';
    line += std::to_string(entry.line);
    line += ' ';
    line += entry.function;
    line += ')';
    return line;
}

void StreamLogHandler::log(const LogEntry& entry) {
    const auto line = format(entry) + '\n';
    std::lock_guard lock(mutex_);
    *stream_ << line << std::flush;
}

}  // namespace logging
