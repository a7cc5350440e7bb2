/*
 * Appends entries to a vector and answers queries from it, under one mutex. Results are copies, so
 * callers can go on reading them while other threads log or clear.
 */
#include "platform/logging/RecordingLogHandler.h"

namespace logging {

void RecordingLogHandler::log(const LogEntry& entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
}

std::vector<LogEntry> RecordingLogHandler::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> RecordingLogHandler::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> messages;
    messages.reserve(entries_.size());
    for (const auto& entry : entries_) messages.push_back(entry.message);
    return messages;
}

// Selects this exact level, not this level and above: asking for warning leaves out error. Matches
// keep their order of arrival.
std::vector<LogEntry> RecordingLogHandler::entries(Level level) const {
    std::lock_guard lock(mutex_);
    std::vector<LogEntry> matching;
    for (const auto& entry : entries_) {
        if (entry.level == level) matching.push_back(entry);
    }
    return matching;
}

std::size_t RecordingLogHandler::count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void RecordingLogHandler::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace logging
