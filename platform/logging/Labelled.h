#pragma once
// A copy of a logger (same handler, level and metadata) whose entries carry another source label:
// how a type logs through the monitoring logger under its own name.
//
//     const auto logger = logging::labelled(AppEnvironment::current().monitoring->logger, "SessionManager");
#include <string>

#include "platform/logging/Logger.h"

namespace logging {

inline Logger labelled(const Logger& base, std::string label) {
    Logger logger(std::move(label), base.handler());
    logger.setLogLevel(base.logLevel());
    logger.setMetadata(base.metadata());
    return logger;
}

}  // namespace logging
