/*
 * Assembles the working Monitoring value: scheduler, executor, uploader, log handler and logger,
 * each built on the one before. Device facts go into the handler's shared metadata before the
 * logger is returned, so every entry logged through it carries them. The callbacks reach the crash
 * reporter through its shared instance, while log entries travel separately through the handler to
 * the uploader.
 */
#include <algorithm>
#include "platform/foundation/TextCase.h"
#include <cctype>

#include "NetworkKit/Network.h"
#include "clients/Configuration/DeploymentSettings.h"
#include "clients/DeviceClient/DeviceClient.h"
#include "monitoring/Executor.h"
#include "monitoring/LogsUploader.h"
#include "monitoring/LokiLogHandler.h"
#include "monitoring/Monitoring.h"
#include "monitoring/crashreporting/CrashReporter.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/foundation/NSError.h"

namespace kestrova {
namespace {

// Two names differ between the sides: other maps to manual and event to user. Without a default
// label, compilers can warn when a new type is not handled; the final return covers a value
// outside the enumeration.
CrashReporter::BreadcrumbCategory category(Monitoring::BreadcrumbType type) {
    switch (type) {
        case Monitoring::BreadcrumbType::log: return CrashReporter::BreadcrumbCategory::log;
        case Monitoring::BreadcrumbType::state: return CrashReporter::BreadcrumbCategory::state;
        case Monitoring::BreadcrumbType::navigation: return CrashReporter::BreadcrumbCategory::navigation;
        case Monitoring::BreadcrumbType::process: return CrashReporter::BreadcrumbCategory::process;
        case Monitoring::BreadcrumbType::request: return CrashReporter::BreadcrumbCategory::request;
        case Monitoring::BreadcrumbType::other: return CrashReporter::BreadcrumbCategory::manual;
        case Monitoring::BreadcrumbType::event: return CrashReporter::BreadcrumbCategory::user;
    }
    return CrashReporter::BreadcrumbCategory::manual;
}

}  // namespace

Monitoring Monitoring::live(Environment environment, const Network& network, const DeviceClient& device) {
    return live(environment, network, device, Schedulers{});
}

Monitoring Monitoring::live(Environment environment, const Network& network, const DeviceClient& device,
                            Schedulers schedulers) {
    if (!schedulers.timer)
        schedulers.timer = dispatch::queueScheduler(dispatch::DispatchQueue::global(dispatch::QoS::utility));
    // This scheduler has to be serial, including one passed in by a caller: the uploader touches
    // its buffer without a lock and relies on work running one item at a time. The timer may use a
    // concurrent queue because its firing only queues work here.
    if (!schedulers.buffer)
        schedulers.buffer =
            dispatch::queueScheduler(dispatch::DispatchQueue("com.kestrova.monitoring.queue", dispatch::QoS::utility));
    auto executor = std::make_shared<SerialExecutor>(std::move(schedulers.buffer));
    auto uploader = LogsUploader::make(network, executor, std::move(schedulers.timer));
    // The handler gets its own shared pointer, so moving uploader into the result below does not
    // empty it.
    auto handler = std::make_shared<LokiLogHandler>(uploader);
    logging::Logger logger("com.kestrova.monitoring", handler);
    // This is the level the logging front end filters by; the handler's own level is a separate
    // value.
    logger.setLogLevel(logging::Level::info);

    // One lower-case string serves both the log metadata and the crash reporter's user, so the two
    // can be matched by plain comparison.
    const std::string visitorId = foundation::lowercased(device.identifierForVendor().uuidString());
    handler->setMetadataValue("operating_system", device.systemName());
    handler->setMetadataValue("operating_system_version", device.systemVersion());
    handler->setMetadataValue("visitor_id", visitorId);
    handler->setMetadataValue("device_model", device.industrialModel());

    return Monitoring{
        .start =
            [environment, visitorId] {
                // The key is deployment data, not a literal of the program.
                CrashReporter::Configuration configuration{
                    DeploymentSettings::shared().text("crashReporting.apiKey"),
                    std::string(monitoring_environment::rawValue(environment))};
                CrashReporter::shared().start(std::move(configuration));
                CrashReporter::shared().setUser({visitorId, std::nullopt, std::nullopt});
            },
        .notifyError =
            [](const foundation::AnyError& error) {
                // Bridging supplies the domain and code, while the description comes from the
                // original error.
                const auto bridged = foundation::NSError::bridge(error);
                CrashReporter::shared().notify({bridged.domain(), bridged.code(), error.description()});
            },
        .breadcrumb =
            [](const std::string& message, const std::optional<BreadcrumbMetadata>& metadata, BreadcrumbType type) {
                CrashReporter::shared().leaveBreadcrumb(message, metadata, category(type));
            },
        .logger = std::move(logger),
        .logsUploader = std::move(uploader),
    };
}

}  // namespace kestrova
