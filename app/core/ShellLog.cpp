/*
 * Builds a new logger at each call and keeps none, so every call starts from the monitoring of the
 * environment then current.
 */
#include "app/core/ShellLog.h"

#include "app/core/AppEnvironment.h"
#include "monitoring/Monitoring.h"

namespace kestrova::shell_detail {

std::optional<logging::Logger> labelledLogger(const std::string& label) {
    const auto& monitoring = AppEnvironment::current().monitoring;
    logging::Logger logger(label, monitoring->logger.handler());
    logger.setLogLevel(monitoring->logger.logLevel());
    logger.setMetadata(monitoring->logger.metadata());
    return logger;
}

}  // namespace kestrova::shell_detail
