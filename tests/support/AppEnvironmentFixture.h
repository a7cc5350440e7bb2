#pragma once
// The app's environment for a test: the live builder's value, built against the local platform
// server in a fresh home, installed as `AppEnvironment::current()` for the test's scope, with its
// monitoring replaced by a probe that records logs and reports. Header-only: the test program
// links the app shell.
//
//     class TabBarTest : public testsupport::AppEnvironmentTest {};
//     TEST_F(TabBarTest, ...) { env().userDefaults->setInt(...); ... probe.logs->messages() ... }
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/AppEnvironment.h"
#include "app/shell/AppEnvironmentLive.h"
#include "monitoring/Monitoring.h"
#include "tests/support/MonitoringProbe.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/ProcessReset.h"
#include "tests/support/VirtualMainQueue.h"

namespace testsupport {

class AppEnvironmentTest : public ::testing::Test {
protected:
    AppEnvironmentTest() {
        kestrova::testing::resetProcessWideValues();
        auto value = kestrova::liveAppEnvironment();
        value.monitoring =
            std::make_shared<kestrova::Monitoring>(probe.monitoring("com.kestrova.app", logging::Level::trace));
        environment_.emplace(std::move(value));
    }
    ~AppEnvironmentTest() override {
        environment_.reset();
        kestrova::testing::resetProcessWideValues();
    }

    kestrova::AppEnvironment& env() { return environment_->value(); }

    // A write whose answer was lost is sent again after a wait on the main queue's clock, which in a
    // test moves only when the test moves it. Runs the main queue until the condition holds, moving
    // the clock over each such wait once the app has begun it (its log says which try comes next),
    // as the time would pass for her; false after the real-time deadline.
    bool runThroughTries(const std::function<bool()>& condition, double deadlineSeconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(deadlineSeconds);
        for (;;) {
            double wait = 0;
            const auto left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            const bool stopped = left > 0 && mainQueue.runUntil(
                                                 [&] {
                                                     if (condition()) return true;
                                                     wait = nextTriesWait();
                                                     return wait > 0;
                                                 },
                                                 left);
            if (!stopped) return false;
            if (wait <= 0) return true;
            mainQueue.advance(wait);
        }
    }

    dispatch::VirtualMainQueue mainQueue;
    LocalPlatform platform;  // before the environment: its clients point at this server
    MonitoringProbe probe;

private:
    // The longest of the waits the app began since the last call (a write's tries, and the reads
    // the registry makes again): before the second try half a
    // second, then one, then two (KeptRequest's own tests hold it to these).
    double nextTriesWait() {
        std::vector<std::string> begun;
        for (const auto& entry : probe.logs->entries()) {
            // A read the registry makes again waits as a write's try does.
            if (entry.message != "Write's answer lost: sending it again" && entry.message != "Read found no answer: reading it again") continue;
            const auto found = entry.metadata.find("try");
            begun.push_back(found != entry.metadata.end() ? found->second.string() : "");
        }
        // A test that cleared the logs starts the count again.
        if (begun.size() < triesBegun_) triesBegun_ = 0;
        double wait = 0;
        for (std::size_t i = triesBegun_; i < begun.size(); ++i) {
            wait = std::max(wait, begun[i] == "2" ? 0.5 : begun[i] == "3" ? 1.0 : 2.0);
        }
        triesBegun_ = begun.size();
        return wait;
    }

    std::size_t triesBegun_ = 0;
    std::optional<kestrova::AppEnvironment::TestOverride> environment_;
};

}  // namespace testsupport
