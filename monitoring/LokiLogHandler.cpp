/*
 * Builds an uploadable entry from a logging call and hands it to the uploader. Shared metadata
 * sits behind a mutex, and log works on its own copy, so redaction runs without holding the lock.
 * Redaction comes before submission, which means the buffer holds only redacted entries.
 */
#include "monitoring/LokiLogHandler.h"

#include <filesystem>

#include "monitoring/LogRedaction.h"

namespace kestrova {

logging::Level LokiLogHandler::logLevel() const {
    std::lock_guard lock(mutex_);
    return logLevel_;
}

void LokiLogHandler::setLogLevel(logging::Level level) {
    std::lock_guard lock(mutex_);
    logLevel_ = level;
}

logging::Metadata LokiLogHandler::metadata() const {
    std::lock_guard lock(mutex_);
    return metadata_;
}

std::optional<logging::MetadataValue> LokiLogHandler::metadataValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = metadata_.find(key);
    if (found == metadata_.end()) return std::nullopt;
    return found->second;
}

void LokiLogHandler::setMetadataValue(const std::string& key, std::optional<logging::MetadataValue> value) {
    std::lock_guard lock(mutex_);
    if (value) metadata_[key] = std::move(*value);
    else metadata_.erase(key);
}

// A bare "main.cpp" has no parent folder, so its stem "main" is used.
std::string LokiLogHandler::moduleName(const std::string& file) {
    const std::filesystem::path path(file);
    const auto folder = path.parent_path().filename().string();
    return folder.empty() ? path.stem().string() : folder;
}

void LokiLogHandler::log(const logging::LogEntry& entry) {
    if (entry.level != logging::Level::info && entry.level != logging::Level::error) return;
    Log log;
    log.data = metadata();
    if (!entry.metadata.empty()) log.data["metadata"] = logging::MetadataValue(entry.metadata);
    // Written after the shared metadata, so "source", like "metadata" above, replaces a shared
    // value under the same key. The line number becomes text because metadata has no numeric form.
    log.data["source"] = logging::MetadataValue(logging::Metadata{
        {"class_name", moduleName(entry.file)},
        {"function_name", entry.function},
        {"file_name", entry.file},
        {"line_number", std::to_string(entry.line)},
    });
    // Must follow the last addition to data, or values added later would skip redaction.
    for (auto& [key, value] : log.data) value = valueWithoutCredentialQueries(value);
    log.timestamp = Log::formatTimestamp(entry.timestamp);
    log.level = entry.level;
    log.message = withoutCredentialQueries(entry.message);
    uploader_->submit(std::move(log));
}

}  // namespace kestrova
