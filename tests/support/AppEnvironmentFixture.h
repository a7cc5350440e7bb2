#pragma once
// The app's environment for a test: the live builder's value, built against the local platform
// server in a fresh home, installed as `AppEnvironment::current()` for the test's scope, with its
// monitoring replaced by a probe that records logs and reports. Header-only: the test program
// links the app shell.
//
//     class TabBarTest : public testsupport::AppEnvironmentTest {};
//     TEST_F(TabBarTest, ...) { env().userDefaults->setInt(...); ... probe.logs->messages() ... }
#include <memory>
#include <optional>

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

    dispatch::VirtualMainQueue mainQueue;
    LocalPlatform platform;  // before the environment: its clients point at this server
    MonitoringProbe probe;

private:
    std::optional<kestrova::AppEnvironment::TestOverride> environment_;
};

}  // namespace testsupport
