/*
 * Keeps the process-wide handler factory behind a mutex and consults it when a logger needs a
 * handler.
 */
#include "platform/logging/LoggingSystem.h"

#include <mutex>

#include "platform/logging/StreamLogHandler.h"

namespace logging {

namespace {
struct Registry {
    std::mutex mutex;
    LogHandlerFactory factory;
};

// Built on first use, so a logger constructed during another file's static initialization finds it
// ready.
Registry& registry() {
    static Registry instance;
    return instance;
}

// One shared standard-error handler, so lines of different loggers never interleave.
std::shared_ptr<LogHandler> standardError() {
    static const auto handler = std::make_shared<StreamLogHandler>();
    return handler;
}
}  // namespace

void LoggingSystem::bootstrap(LogHandlerFactory factory) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.factory = std::move(factory);
}

void LoggingSystem::reset() { bootstrap(nullptr); }

std::shared_ptr<LogHandler> LoggingSystem::makeHandler(const std::string& label) {
    // Copied under the lock but called after its release, so a factory that itself makes a logger
    // does not deadlock.
    LogHandlerFactory factory;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        factory = r.factory;
    }
    if (factory) {
        // A factory may return null to fall back to standard error.
        if (auto handler = factory(label)) return handler;
    }
    return standardError();
}

}  // namespace logging
