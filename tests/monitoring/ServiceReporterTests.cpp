// One way for every service to log its errors and report its decoding failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetworkKit/NetworkError.h"
#include "monitoring/ServiceReporter.h"
#include "tests/support/MonitoringProbe.h"

namespace kestrova {
namespace {

// Each call builds a new but equal error, so a test can report one instance and compare the log
// with the text of another. The path "/v1/jobs" is read back later from the notified failure.
NetworkError decodingFailure() {
    return NetworkError::decodingFailed(
        DecodingFail(coding::DecodingError::dataCorrupted({{}, "The given data was not valid JSON."}), "/v1/jobs"));
}

TEST(ServiceReporter, ADecodingFailureIsLoggedUnderTheServiceThenNotified) {
    testsupport::MonitoringProbe probe;
    auto monitoring = probe.monitoring("app");
    monitoring.logger.setMetadataValue("session", std::string("s1"));
    // This value collides with the entry's own "42", while "session" has no rival, so the checks
    // below cover both a merge conflict and a plain carry-over.
    monitoring.logger.setMetadataValue("job_id", std::string("from the logger"));
    // The explicit label replaces the logger's "app" on the entries this reporter writes.
    const ServiceReporter reporter(monitoring, "[JobService]");

    EXPECT_TRUE(reporter.reportDecodingFailure(decodingFailure(),
                                               {"Decoding failed on job details", {{"job_id", "42"}}, "error"}));

    const auto entries = probe.logs->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].label, "[JobService]");
    EXPECT_EQ(entries[0].level, logging::Level::error);
    EXPECT_EQ(entries[0].message, "Decoding failed on job details");
    EXPECT_EQ(entries[0].metadata.at("job_id"), logging::MetadataValue("42")) << "the entry's own value wins";
    EXPECT_EQ(entries[0].metadata.at("session"), logging::MetadataValue("s1"));
    const auto failure = decodingFailure();
    EXPECT_EQ(entries[0].metadata.at("error"), logging::MetadataValue(std::string(failure.decodingFail()->what())));
    EXPECT_NE(entries[0].file.find("ServiceReporterTests.cpp"), std::string::npos) << "the calling line";
    const auto errors = probe.errors();
    // The count must hold before errors[0] is read, so this check ends the test where an EXPECT
    // would carry on.
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_NE(errors[0].as<DecodingFail>(), nullptr);
    EXPECT_EQ(errors[0].as<DecodingFail>()->text(DecodingFail::apiPathKey), "/v1/jobs");
}

TEST(ServiceReporter, OtherErrorsAreLeftToTheCaller) {
    testsupport::MonitoringProbe probe;
    const ServiceReporter reporter(probe.monitoring());
    // Neither error holds a DecodingFail. Both calls therefore return false and leave no log entry
    // and no notification, and the caller still has the error to handle.
    for (const auto& error : {NetworkError::unknown(), NetworkError::underlying(std::runtime_error("offline"))}) {
        EXPECT_FALSE(reporter.reportDecodingFailure(error, {"Decoding failed"}));
        EXPECT_FALSE(reporter.notifyDecodingFailure(error));
    }
    EXPECT_EQ(probe.logs->count(), 0u);
    EXPECT_EQ(probe.errorCount(), 0u);
}

TEST(ServiceReporter, AFixedPlaceOfOriginTheLoggersLabelAndItsLevel) {
    testsupport::MonitoringProbe probe;
    // Without a label argument the entry takes the label of the logger itself.
    ServiceReporter placed(probe.monitoring("UserProfileService"));
    placed.placingEntriesAt("UserProfileService/Live", "live(network:)");
    placed.logError("decoding failed");
    // The critical threshold lies above error, so logError leaves nothing behind. Notifying does
    // not pass through that filter.
    ServiceReporter quiet(probe.monitoring("app", logging::Level::critical), "Quiet");
    quiet.logError("dropped by the level");
    EXPECT_TRUE(quiet.notifyDecodingFailure(decodingFailure())) << "notified whatever the log level";

    const auto entries = probe.logs->entries();
    // The one entry comes from `placed` and the one error from `quiet`, which shows that logError
    // on its own notifies nobody.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].label, "UserProfileService");
    EXPECT_EQ(entries[0].file, "UserProfileService/Live");
    EXPECT_EQ(entries[0].function, "live(network:)");
    EXPECT_EQ(probe.errorCount(), 1u);
}

}  // namespace
}  // namespace kestrova
