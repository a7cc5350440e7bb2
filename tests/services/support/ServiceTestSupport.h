#pragma once
// The service clients over the real pipeline against the local platform server: a network client
// of its own, a monitoring record that keeps what it is told, and a way to run one publisher to
// its end on the virtual main queue.
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "NetworkKit/Network.h"
#include "clients/Configuration/Constant.h"
#include "clients/Configuration/NetworkEnvironment.h"
#include "monitoring/Monitoring.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/logging/RecordingLogHandler.h"
#include "platform/reactive/AnyPublisher.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/VirtualMainQueue.h"

namespace servicetest {

// The shipped seed with the OAuth clients of this build's deployment settings.
inline std::filesystem::path seedDirectory() {
    struct Seed {
        std::filesystem::path folder;
        Seed() {
            namespace ne = kestrova::network_environment;
            folder = std::filesystem::temp_directory_path() / ("kestrova-services-seed-" + std::to_string(::getpid()));
            std::filesystem::create_directories(folder);
            const auto shipped = std::filesystem::path(KESTROVA_TEST_DATA_DIR) / "../../tools/platform-server/seed";
            std::filesystem::copy_file(shipped / "accounts.json", folder / "accounts.json",
                                       std::filesystem::copy_options::overwrite_existing);
            std::ifstream in(shipped / "config.json");
            nlohmann::json config = nlohmann::json::parse(in);
            config["oauth_clients"] = nlohmann::json::array();
            for (auto environment : ne::allCases) {
                config["oauth_clients"].push_back({{"environment", std::string(ne::rawValue(environment))},
                                                   {"client_id", ne::connectClientId(environment)},
                                                   {"client_secret", ne::connectClientSecret(environment)}});
            }
            std::ofstream(folder / "config.json") << config.dump();
        }
        ~Seed() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    };
    static Seed seed;
    return seed.folder;
}

inline platformserver::ServerOptions serverOptions() {
    platformserver::ServerOptions options;
    options.dataDirectory = seedDirectory();
    return options;
}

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

template <class Output, class Failure>
struct Outcome {
    std::vector<Output> values;
    std::optional<reactive::Completion<Failure>> completion;
    bool done() const { return completion.has_value(); }
    bool failed() const { return completion && completion->isFailure(); }
    const Failure& error() const { return completion->error(); }
};

class ServiceServerTest : public ::testing::Test {
protected:
    dispatch::VirtualMainQueue mainQueue;
    testsupport::LocalPlatform platform{serverOptions()};
    MonitoringProbe probe;

    kestrova::Network makeNetwork(kestrova::KeychainClient keychain = kestrova::KeychainClient::mock(false, std::nullopt)) {
        kestrova::NetworkSessionOptions options;
        options.cookieStore = http::CookieStore::sharedForGroup(kestrova::Constant::appGroupIdentifier);
        options.keychain = std::move(keychain);
        options.preferredLanguages = {"fr-FR", "en"};
        return kestrova::Network::make(std::move(options));
    }

    template <class Output, class Failure>
    Outcome<Output, Failure> run(const reactive::AnyPublisher<Output, Failure>& publisher) {
        auto outcome = std::make_shared<Outcome<Output, Failure>>();
        auto cancellable = publisher.receiveOn(dispatch::mainScheduler())
                               .sink([outcome](reactive::Completion<Failure> c) { outcome->completion = c; },
                                     [outcome](Output v) { outcome->values.push_back(std::move(v)); });
        EXPECT_TRUE(mainQueue.runUntil([&] { return outcome->done(); }, 30)) << "no result in time";
        return *outcome;
    }

    platformserver::PlatformServer& server() { return platform.server(); }
    // The JSON body of the only request to the path.
    nlohmann::json onlyBody(const std::string& path) {
        const auto requests = server().requests(path);
        EXPECT_EQ(requests.size(), 1u) << path;
        if (requests.empty()) return nullptr;
        return requests.back().body.empty() ? nlohmann::json() : nlohmann::json::parse(requests.back().body);
    }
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
