#pragma once
// The network-server fixtures: a network client over a session of its own, talking to the local
// platform server, with the main queue in virtual time (the refresh delivers its own calls
// there); and, for the service clients over that pipeline, the same with a monitoring probe and
// helpers to read what the server received.
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "NetworkKit/Network.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "clients/Configuration/Constant.h"
#include "clients/Configuration/NetworkEnvironment.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/reactive/AnyPublisher.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/MonitoringProbe.h"
#include "tests/support/VirtualMainQueue.h"

namespace testsupport {

// The server's seed with the OAuth clients this build sends (the client ids and secrets of the
// deployment), written once per process into a temporary folder.
inline std::filesystem::path seedDirectory() {
    struct Seed {
        std::filesystem::path folder;
        Seed() {
            namespace ne = kestrova::network_environment;
            folder = std::filesystem::temp_directory_path() / ("kestrova-netkit-seed-" + std::to_string(::getpid()));
            std::filesystem::create_directories(folder);
            // Found upwards from the test's folder, whatever its depth under tests/.
            std::filesystem::path shipped;
            for (auto dir = std::filesystem::path(KESTROVA_TEST_DATA_DIR); !dir.empty(); dir = dir.parent_path()) {
                shipped = dir / "tools/platform-server/seed";
                if (std::filesystem::exists(shipped / "accounts.json") || dir == dir.parent_path()) break;
            }
            std::filesystem::copy_file(shipped / "accounts.json", folder / "accounts.json",
                                       std::filesystem::copy_options::overwrite_existing);
            std::string clients;
            for (auto environment : ne::allCases) {
                if (!clients.empty()) clients += ", ";
                clients += std::string("{\"environment\": \"") + std::string(ne::rawValue(environment)) +
                           "\", \"client_id\": \"" + ne::connectClientId(environment) + "\", \"client_secret\": \"" +
                           ne::connectClientSecret(environment) + "\"}";
            }
            std::ofstream(folder / "config.json")
                << "{\"oauth_clients\": [" << clients
                << "], \"app_versions\": {\"latest\": \"4.2.0\", \"minimum\": \"4.0.0\"}, \"geoip_country_code\": \"FR\"}";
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

// What a publisher delivered, collected on the main queue.
template <class Output, class Failure>
struct Outcome {
    std::vector<Output> values;
    std::optional<reactive::Completion<Failure>> completion;
    bool done() const { return completion.has_value(); }
    bool failed() const { return completion && completion->isFailure(); }
    const Failure& error() const { return completion->error(); }
    const Output& value() const { return values.at(0); }
};

class NetworkServerTest : public ::testing::Test {
protected:
    dispatch::VirtualMainQueue mainQueue;
    LocalPlatform platform{serverOptions()};

    kestrova::Network makeNetwork(kestrova::KeychainClient keychain = kestrova::KeychainClient::mock(false, std::nullopt),
                                  std::vector<std::string> languages = {"fr-FR", "en"},
                                  std::vector<std::shared_ptr<kestrova::NetworkEventMonitor>> monitors = {}) {
        kestrova::NetworkSessionOptions options;
        options.cookieStore = http::CookieStore::sharedForGroup(kestrova::Constant::appGroupIdentifier);
        options.keychain = std::move(keychain);
        options.preferredLanguages = std::move(languages);
        options.eventMonitors = std::move(monitors);
        return kestrova::Network::make(std::move(options));
    }

    // Subscribes, receives on the main queue and pumps it until the publisher completes.
    template <class Output, class Failure>
    std::shared_ptr<Outcome<Output, Failure>> start(const reactive::AnyPublisher<Output, Failure>& publisher) {
        auto outcome = std::make_shared<Outcome<Output, Failure>>();
        cancellables.push_back(publisher.receiveOn(dispatch::mainScheduler())
                                   .sink([outcome](reactive::Completion<Failure> c) { outcome->completion = c; },
                                         [outcome](Output v) { outcome->values.push_back(std::move(v)); }));
        return outcome;
    }
    template <class Output, class Failure>
    Outcome<Output, Failure> run(const reactive::AnyPublisher<Output, Failure>& publisher) {
        auto outcome = start(publisher);
        EXPECT_TRUE(mainQueue.runUntil([&] { return outcome->done(); }, 30)) << "no result in time";
        return *outcome;
    }

    platformserver::PlatformServer& server() { return platform.server(); }
    std::size_t count(const std::string& path) { return server().requests(path).size(); }

    std::vector<reactive::AnyCancellable> cancellables;
};

class ServiceServerTest : public NetworkServerTest {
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

}  // namespace testsupport
