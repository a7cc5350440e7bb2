#pragma once
// The process-wide choice of handler for new loggers. Until bootstrap() is called, loggers
// write to standard error (StreamLogHandler). bootstrap() may be called again (tests swap in a
// RecordingLogHandler); loggers already made keep the handler they were given.
#include <functional>
#include <memory>
#include <string>

#include "platform/logging/LogHandler.h"

namespace logging {

using LogHandlerFactory = std::function<std::shared_ptr<LogHandler>(const std::string& label)>;

class LoggingSystem {
public:
    LoggingSystem() = delete;
    static void bootstrap(LogHandlerFactory factory);
    // Back to the standard-error handler.
    static void reset();
    static std::shared_ptr<LogHandler> makeHandler(const std::string& label);
};

}  // namespace logging
