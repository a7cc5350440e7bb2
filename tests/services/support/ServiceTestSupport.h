#pragma once
// The service clients over the real pipeline against the local platform server: the network
// test fixture (a network client of its own, the server, the virtual main queue), plus a
// monitoring record that keeps what it is told and helpers to read what the server received.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "monitoring/Monitoring.h"
#include "platform/logging/RecordingLogHandler.h"
#include "tests/NetworkKit/NetworkTestSupport.h"

namespace servicetest {

using nettest::Outcome;
using nettest::seedDirectory;
using nettest::serverOptions;

// What monitoring was told: log entries and reported errors.
struct MonitoringProbe {
    std::shared_ptr<logging::RecordingLogHandler> logs = std::make_shared<logging::RecordingLogHandler>();
    struct Reports {
        std::mutex mutex;
        std::vector<foundation::AnyError> errors;
    };
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();

    kestrova::Monitoring monitoring() const {
        kestrova::Monitoring m = kestrova::Monitoring::disabled();
        m.logger = logging::Logger("com.kestrova.app", logs);
        m.notifyError = [reports = reports](const foundation::AnyError& error) {
            std::lock_guard lock(reports->mutex);
            reports->errors.push_back(error);
        };
        return m;
    }
    std::vector<foundation::AnyError> errors() const {
        std::lock_guard lock(reports->mutex);
        return reports->errors;
    }
};

class ServiceServerTest : public nettest::NetworkServerTest {
protected:
    MonitoringProbe probe;

    // The JSON body of the only request to the path.
    nlohmann::json onlyBody(const std::string& path) {
        const auto requests = server().requests(path);
        EXPECT_EQ(requests.size(), 1u) << path;
        if (requests.empty()) return nullptr;
        return requests.back().body.empty() ? nlohmann::json() : nlohmann::json::parse(requests.back().body);
    }
    // The next call to the path answers this status and JSON body.
    platformserver::Fault answer(const std::string& path, int status, std::string body) {
        platformserver::Fault fault;
        fault.path = path;
        fault.status = status;
        fault.body = std::move(body);
        fault.contentType = "application/json";
        return fault;
    }
};

}  // namespace servicetest
