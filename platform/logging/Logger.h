#pragma once
// The logging front end: a labelled logger with a minimum level and its own metadata, handing
// each entry that passes the level to its handler (chosen by LoggingSystem at construction).
// A Logger is a value: copies share the handler but have their own level and metadata.
#include <memory>
#include <optional>
#include <source_location>
#include <string>

#include "platform/logging/LogHandler.h"

namespace logging {

class Logger {
public:
    // Handler from LoggingSystem's factory for this label.
    explicit Logger(std::string label);
    Logger(std::string label, std::shared_ptr<LogHandler> handler);

    const std::string& label() const { return label_; }
    const std::shared_ptr<LogHandler>& handler() const { return handler_; }

    // Entries below this level are dropped; new loggers start at info.
    Level logLevel() const { return logLevel_; }
    void setLogLevel(Level level) { logLevel_ = level; }

    const Metadata& metadata() const { return metadata_; }
    void setMetadata(Metadata metadata) { metadata_ = std::move(metadata); }
    std::optional<MetadataValue> metadataValue(const std::string& key) const;
    // An empty optional removes the key.
    void setMetadataValue(const std::string& key, std::optional<MetadataValue> value);

    bool isEnabled(Level level) const { return level >= logLevel_; }

    void log(Level level, std::string message, Metadata metadata = {},
             std::source_location location = std::source_location::current()) const;

    void trace(std::string message, Metadata metadata = {},
               std::source_location location = std::source_location::current()) const {
        log(Level::trace, std::move(message), std::move(metadata), location);
    }
    void debug(std::string message, Metadata metadata = {},
               std::source_location location = std::source_location::current()) const {
        log(Level::debug, std::move(message), std::move(metadata), location);
    }
    void info(std::string message, Metadata metadata = {},
              std::source_location location = std::source_location::current()) const {
        log(Level::info, std::move(message), std::move(metadata), location);
    }
    void notice(std::string message, Metadata metadata = {},
                std::source_location location = std::source_location::current()) const {
        log(Level::notice, std::move(message), std::move(metadata), location);
    }
    void warning(std::string message, Metadata metadata = {},
                 std::source_location location = std::source_location::current()) const {
        log(Level::warning, std::move(message), std::move(metadata), location);
    }
    void error(std::string message, Metadata metadata = {},
               std::source_location location = std::source_location::current()) const {
        log(Level::error, std::move(message), std::move(metadata), location);
    }
    void critical(std::string message, Metadata metadata = {},
                  std::source_location location = std::source_location::current()) const {
        log(Level::critical, std::move(message), std::move(metadata), location);
    }

private:
    std::string label_;
    std::shared_ptr<LogHandler> handler_;
    Level logLevel_ = Level::info;
    Metadata metadata_;
};

}  // namespace logging
