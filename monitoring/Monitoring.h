#pragma once
// The one record through which the app reports on itself: crash-reporter start, handled errors,
// breadcrumbs, the app's logger and its log uploader. Services keep a copy of the value.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dispatch/Scheduler.h"
#include "platform/foundation/AnyError.h"
#include "platform/logging/Logger.h"
#include "platform/logging/MetadataValue.h"

namespace kestrova {

class LogsUploader;
struct Network;
struct DeviceClient;

struct Monitoring {
    enum class BreadcrumbType { log, state, navigation, process, request, other, event };
    enum class Environment { production, staging };
    using BreadcrumbMetadata = std::map<std::string, logging::MetadataValue>;

    std::function<void()> start;
    std::function<void(const foundation::AnyError&)> notifyError;
    std::function<void(const std::string& message, const std::optional<BreadcrumbMetadata>& metadata,
                       BreadcrumbType type)>
        breadcrumb;
    logging::Logger logger;
    std::shared_ptr<LogsUploader> logsUploader;

    // Does nothing; its logger discards every entry and it has no uploader.
    static Monitoring disabled();

    // Starts nothing and sends nothing: the crash reporter waits for `start`, the uploader's timer
    // for the scene. The device's facts are read once, here.
    static Monitoring live(Environment environment, const Network& network, const DeviceClient& device);
    // Where the log upload runs; an empty scheduler keeps the default.
    struct Schedulers {
        dispatch::AnyScheduler timer{};   // the upload timer: a global queue
        dispatch::AnyScheduler buffer{};  // the buffer's serial queue: "com.kestrova.monitoring.queue"
    };
    static Monitoring live(Environment environment, const Network& network, const DeviceClient& device,
                           Schedulers schedulers);
};

namespace monitoring_environment {
std::string_view rawValue(Monitoring::Environment environment);
// Exactly "production" or "staging".
std::optional<Monitoring::Environment> fromRawValue(std::string_view raw);
}  // namespace monitoring_environment

}  // namespace kestrova
