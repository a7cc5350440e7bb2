#pragma once
// Hands every entry to several handlers in order (for example standard error and monitoring).
#include <memory>
#include <vector>

#include "platform/logging/LogHandler.h"

namespace logging {

class MultiplexLogHandler final : public LogHandler {
public:
    explicit MultiplexLogHandler(std::vector<std::shared_ptr<LogHandler>> handlers);
    void log(const LogEntry& entry) override;

private:
    std::vector<std::shared_ptr<LogHandler>> handlers_;
};

}  // namespace logging
