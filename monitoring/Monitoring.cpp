/*
 * Supplies the inert Monitoring value and the text form of its environments. Every callback of the
 * inert value is set, because calling an empty std::function throws; only the uploader is null, so
 * its users must check it.
 */
#include "monitoring/Monitoring.h"

#include "platform/logging/LogHandler.h"

namespace kestrova {
namespace {

class DiscardingHandler final : public logging::LogHandler {
public:
    void log(const logging::LogEntry&) override {}
};

}  // namespace

Monitoring Monitoring::disabled() {
    return Monitoring{
        .start = [] {},
        .notifyError = [](const foundation::AnyError&) {},
        .breadcrumb = [](const std::string&, const std::optional<BreadcrumbMetadata>&, BreadcrumbType) {},
        .logger = logging::Logger("com.kestrova.logger.disabled", std::make_shared<DiscardingHandler>()),
        .logsUploader = nullptr,
    };
}

namespace monitoring_environment {

std::string_view rawValue(Monitoring::Environment environment) {
    return environment == Monitoring::Environment::production ? "production" : "staging";
}

// Case matters: "Production" gives an empty optional, leaving the fallback to the caller.
std::optional<Monitoring::Environment> fromRawValue(std::string_view raw) {
    if (raw == "production") return Monitoring::Environment::production;
    if (raw == "staging") return Monitoring::Environment::staging;
    return std::nullopt;
}

}  // namespace monitoring_environment
}  // namespace kestrova
