#pragma once
// The app logger's only handler: each info or error call becomes a Log handed to the uploader's
// queue without waiting. Its metadata is shared by every copy of the logger.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "monitoring/LogsUploader.h"
#include "platform/logging/LogHandler.h"

namespace kestrova {

class LokiLogHandler final : public logging::LogHandler {
public:
    explicit LokiLogHandler(std::shared_ptr<LogsUploader> uploader) : uploader_(std::move(uploader)) {}

    // The logging front end here filters by the logger's own level; this one is kept for callers
    // that read it. Levels other than info and error are never recorded whatever it says.
    logging::Level logLevel() const;
    void setLogLevel(logging::Level level);

    logging::Metadata metadata() const;
    std::optional<logging::MetadataValue> metadataValue(const std::string& key) const;
    // An empty optional removes the key.
    void setMetadataValue(const std::string& key, std::optional<logging::MetadataValue> value);

    // The entry's own metadata is the call's metadata; an empty one counts as none, since the
    // front end does not tell the two apart. URLs that can carry a credential lose their query.
    void log(const logging::LogEntry& entry) override;

    const std::shared_ptr<LogsUploader>& uploader() const { return uploader_; }

    // The caller's module: the folder that holds the calling file ("AccountService" for
    // ".../AccountService/AccountService.cpp").
    static std::string moduleName(const std::string& file);

private:
    mutable std::mutex mutex_;
    logging::Level logLevel_ = logging::Level::info;
    logging::Metadata metadata_;
    std::shared_ptr<LogsUploader> uploader_;
};

}  // namespace kestrova
