/*
 * Forwards entries synchronously in handler order, skipping null handlers; an exception from one
 * keeps later ones from being called.
 */
#include "platform/logging/MultiplexLogHandler.h"

namespace logging {

MultiplexLogHandler::MultiplexLogHandler(std::vector<std::shared_ptr<LogHandler>> handlers)
    : handlers_(std::move(handlers)) {}

void MultiplexLogHandler::log(const LogEntry& entry) {
    for (const auto& handler : handlers_) {
        if (handler) handler->log(entry);
    }
}

}  // namespace logging
