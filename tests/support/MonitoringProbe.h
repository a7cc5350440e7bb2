#pragma once
// The monitoring double of the tests: a Monitoring value whose logger records every entry and
// whose notifyError and breadcrumb keep what they are told, safely from any thread.
//
//     testsupport::MonitoringProbe probe;
//     auto service = JobService::live(network, probe.monitoring(), files);
//     ... EXPECT_EQ(probe.errors().size(), 1u); EXPECT_EQ(probe.logs->messages(), ...);
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "monitoring/Monitoring.h"
#include "platform/logging/RecordingLogHandler.h"

namespace testsupport {

struct MonitoringProbe {
    struct Breadcrumb {
        std::string message;
        std::optional<kestrova::Monitoring::BreadcrumbMetadata> metadata;
        kestrova::Monitoring::BreadcrumbType type;
    };
    struct Reports {
        mutable std::mutex mutex;
        std::vector<foundation::AnyError> errors;
        std::vector<Breadcrumb> breadcrumbs;
    };

    std::shared_ptr<logging::RecordingLogHandler> logs = std::make_shared<logging::RecordingLogHandler>();
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();

    // The logger is labelled `label`; its level is the logger's default (info) unless given.
    kestrova::Monitoring monitoring(const std::string& label = "com.kestrova.app",
                                    std::optional<logging::Level> level = std::nullopt) const {
        kestrova::Monitoring m = kestrova::Monitoring::disabled();
        m.logger = logging::Logger(label, logs);
        if (level) m.logger.setLogLevel(*level);
        m.notifyError = [reports = reports](const foundation::AnyError& error) {
            std::lock_guard lock(reports->mutex);
            reports->errors.push_back(error);
        };
        m.breadcrumb = [reports = reports](const std::string& message,
                                           const std::optional<kestrova::Monitoring::BreadcrumbMetadata>& metadata,
                                           kestrova::Monitoring::BreadcrumbType type) {
            std::lock_guard lock(reports->mutex);
            reports->breadcrumbs.push_back({message, metadata, type});
        };
        return m;
    }
    std::vector<foundation::AnyError> errors() const {
        std::lock_guard lock(reports->mutex);
        return reports->errors;
    }
    std::size_t errorCount() const {
        std::lock_guard lock(reports->mutex);
        return reports->errors.size();
    }
    std::vector<Breadcrumb> breadcrumbs() const {
        std::lock_guard lock(reports->mutex);
        return reports->breadcrumbs;
    }
};

}  // namespace testsupport
