/*
 * Signs in before each test and then empties the request log, so a test counts just the calls it
 * makes itself. The service is built on the same network client that opened the session, and probe
 * receives what it reports. Results arrive on a virtual main queue, which a test drives through
 * run or runUntil, so nothing is delivered there behind its back.
 */
#pragma once
// The live profile service over a real network client, against the local platform server
// signed in as the demo student, with monitoring and the app-group files observable.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "NetworkKit/AuthenticationRecords.h"
#include "UserProfileService/UserProfileService.h"
#include "clients/Configuration/Constant.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/logging/RecordingLogHandler.h"
#include "tests/support/MonitoringProbe.h"
#include "tests/support/NetworkServerFixture.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/VirtualMainQueue.h"

namespace profiletest {

using testsupport::Outcome;

class ProfileServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        kestrova::NetworkSessionOptions options;
        options.cookieStore = http::CookieStore::sharedForGroup(kestrova::Constant::appGroupIdentifier);
        options.keychain = kestrova::KeychainClient::mock(false, std::nullopt);
        network = kestrova::Network::make(std::move(options));
        tokens = server().issueTokens(testsupport::kDemoEmail);
        const auto opened = run(network.requestRoute(kestrova::Route::tokenToSession(kestrova::TokenToSessionForm{tokens.accessToken})));
        // A fatal failure here ends SetUp early, and GoogleTest then skips the test body, so no
        // test runs with an unset service.
        ASSERT_FALSE(opened.failed()) << opened.error().what();
        std::filesystem::create_directories(groupFolder());
        service = makeService(kestrova::KeychainClient::mock(
            false, kestrova::TokenData{tokens.accessToken, tokens.refreshToken, "Bearer", 3600}));
        server().clearRequestLog();
    }

    kestrova::UserProfileService makeService(kestrova::KeychainClient keychain) {
        return kestrova::UserProfileService::live(network, probe.monitoring("UserProfileService"), kestrova::FileClient::inDirectory(groupFolder()),
                                                  std::move(keychain));
    }

    template <class Output, class Failure>
    Outcome<Output, Failure> run(const reactive::AnyPublisher<Output, Failure>& publisher) {
        // Shared with the callbacks, so it still exists if one of them fires after a timeout.
        auto outcome = std::make_shared<Outcome<Output, Failure>>();
        auto cancellable = publisher.receiveOn(dispatch::mainScheduler())
                               .sink([outcome](reactive::Completion<Failure> c) { outcome->completion = c; },
                                     [outcome](Output v) { outcome->values.push_back(std::move(v)); });
        // A timeout records a failure without stopping the test, so the outcome returned may be
        // unfinished.
        EXPECT_TRUE(mainQueue.runUntil([&] { return outcome->done(); }, 30)) << "no result in time";
        return *outcome;
    }

    platformserver::PlatformServer& server() { return platform.server(); }
    std::size_t count(const std::string& path) { return server().requests(path).size(); }
    std::filesystem::path groupFolder() const { return platform.home() / "group"; }
    std::size_t notifiedCount() const { return probe.errorCount(); }
    // Replaces the server's own answer for a request to the path. Tests rely on the fault being
    // used up: a call that was given a 500 succeeds when sent again.
    void answerWith(const std::string& path, int status, std::string body,
                    std::string contentType = "application/json") {
        platformserver::Fault fault;
        fault.path = path;
        fault.status = status;
        fault.body = std::move(body);
        fault.contentType = std::move(contentType);
        server().injectFault(fault);
    }

    // Members are destroyed in reverse order, so service goes before the probe, the client, the
    // server and the queue. logs is initialised from probe and must stay below it.
    dispatch::VirtualMainQueue mainQueue;
    testsupport::LocalPlatform platform;
    kestrova::Network network;
    platformserver::PlatformServer::TokenPair tokens;
    testsupport::MonitoringProbe probe;
    std::shared_ptr<logging::RecordingLogHandler> logs = probe.logs;
    kestrova::UserProfileService service;
};

inline std::string rpcPath(int version, const char* method) {
    return "/kestrova.mobile.v" + std::to_string(version) + "/MobileService/" + method;
}

}  // namespace profiletest
