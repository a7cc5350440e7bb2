/*
 * Checks that a disabled Monitoring accepts calls with no uploader behind it, and that environment
 * names convert exactly.
 */
#include "monitoring/Monitoring.h"

#include <gtest/gtest.h>

using namespace kestrova;

TEST(Monitoring, DisabledDoesNothingAndHasNoUploader) {
    auto monitoring = Monitoring::disabled();
    monitoring.start();
    monitoring.notifyError(std::runtime_error("ignored"));
    monitoring.breadcrumb("step", std::nullopt, Monitoring::BreadcrumbType::event);
    monitoring.logger.error("dropped");
    EXPECT_EQ(monitoring.logger.label(), "com.kestrova.logger.disabled");
    // Null here, so code that may get a disabled Monitoring has to test the pointer before using
    // it.
    EXPECT_EQ(monitoring.logsUploader, nullptr);
}

TEST(Monitoring, EnvironmentRawValuesAreExact) {
    EXPECT_EQ(monitoring_environment::fromRawValue("staging"), Monitoring::Environment::staging);
    EXPECT_EQ(monitoring_environment::fromRawValue("production"), Monitoring::Environment::production);
    // Case matters, and an unknown name gives no value instead of a default.
    EXPECT_EQ(monitoring_environment::fromRawValue("Production"), std::nullopt);
    EXPECT_EQ(monitoring_environment::rawValue(Monitoring::Environment::staging), "staging");
}
