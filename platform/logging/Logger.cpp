/*
 * Turns log calls into entries and hands them to the logger's handler on the calling thread. The
 * level filter comes first, so a dropped call builds no entry; after that the call's metadata is
 * merged with the logger's own.
 */
#include "platform/logging/Logger.h"

#include "platform/logging/LoggingSystem.h"

namespace logging {

// label_ is declared before handler_ and so is initialized first, which lets makeHandler() read it
// here. Declaring them the other way round would pass an unconstructed string.
Logger::Logger(std::string label) : label_(std::move(label)), handler_(LoggingSystem::makeHandler(label_)) {}

Logger::Logger(std::string label, std::shared_ptr<LogHandler> handler)
    : label_(std::move(label)), handler_(std::move(handler)) {}

std::optional<MetadataValue> Logger::metadataValue(const std::string& key) const {
    auto found = metadata_.find(key);
    if (found == metadata_.end()) return std::nullopt;
    return found->second;
}

void Logger::setMetadataValue(const std::string& key, std::optional<MetadataValue> value) {
    if (value) {
        metadata_[key] = std::move(*value);
    } else {
        metadata_.erase(key);
    }
}

void Logger::log(Level level, std::string message, Metadata metadata, std::source_location location) const {
    // A logger given a null handler drops its entries silently.
    if (!isEnabled(level) || !handler_) return;
    LogEntry entry;
    entry.label = label_;
    entry.level = level;
    entry.message = std::move(message);
    entry.metadata = std::move(metadata);
    entry.metadata.insert(metadata_.begin(), metadata_.end());  // keeps the call's own values
    entry.file = location.file_name();
    entry.function = location.function_name();
    entry.line = location.line();
    entry.timestamp = std::chrono::system_clock::now();
    handler_->log(entry);
}

}  // namespace logging
