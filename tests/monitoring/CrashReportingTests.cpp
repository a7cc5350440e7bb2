/*
 * Checks what the process-wide CrashReporter holds after calls on the Monitoring object that
 * live() builds: configuration, user, breadcrumbs and the file of written reports. The fixture
 * resets that shared reporter around each test, since state left by one test would show up in the
 * next. Errors are expected in the file only after start(), while breadcrumbs are recorded without
 * it. The tests read the outcome through state() and reports(), not through the Monitoring object.
 */
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "NetworkKit/Network.h"
#include "clients/Configuration/DeploymentSettings.h"
#include "clients/DeviceClient/DeviceClient.h"
#include "monitoring/LokiLogHandler.h"
#include "monitoring/Monitoring.h"
#include "monitoring/crashreporting/CrashReporter.h"
#include "platform/dispatch/TestScheduler.h"
#include "platform/foundation/NSError.h"
#include "tests/support/TempHome.h"

#include "tests/monitoring/TextShape.h"

using namespace kestrova;


namespace {

// Both resets run while the temporary home exists: members are built before the constructor's body
// runs and destroyed after the destructor's body.
class CrashReportingTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    std::shared_ptr<dispatch::TestScheduler> timer = std::make_shared<dispatch::TestScheduler>();
    int vendorCalls = 0;

    CrashReportingTest() { CrashReporter::shared().reset(); }
    ~CrashReportingTest() override { CrashReporter::shared().reset(); }

    Monitoring live(Monitoring::Environment environment) {
        DeviceClient device;
        device.model = [] { return std::string("Desktop"); };
        device.systemName = [] { return std::string("Linux"); };
        device.systemVersion = [] { return std::string("6.1.0"); };
        // No vendor identifier on this system: a new one each call.
        device.identifierForVendor = [this] {
            ++vendorCalls;
            return foundation::UUID();
        };
        device.industrialModel = [] { return std::string("x86_64"); };
        return Monitoring::live(environment, Network{}, device, {.timer = dispatch::AnyScheduler(timer)});
    }

    // Each line of the file is one JSON document. If the file cannot be opened the loop does not
    // run and the result is empty, which is how a test sees that nothing was reported; a malformed
    // line throws from parse and fails the test.
    std::vector<nlohmann::json> reports() {
        std::vector<nlohmann::json> lines;
        std::ifstream in(CrashReporter::shared().reportsFile());
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
};

}  // namespace

TEST_F(CrashReportingTest, StartConfiguresTheReleaseStageAndTheVisitorAsUser) {
    for (auto [environment, stage] : {std::pair{Monitoring::Environment::staging, "staging"},
                                      std::pair{Monitoring::Environment::production, "production"}}) {
        // Both environments share one reporter, so the second pass would otherwise begin with the
        // first one's start and vendor count.
        CrashReporter::shared().reset();
        vendorCalls = 0;
        auto monitoring = live(environment);
        EXPECT_FALSE(CrashReporter::shared().state().started) << "live starts nothing";
        monitoring.start();
        const auto state = CrashReporter::shared().state();
        ASSERT_TRUE(state.started);
        ASSERT_TRUE(state.configuration);
        EXPECT_EQ(state.configuration->releaseStage, stage);
        EXPECT_EQ(state.configuration->apiKey, DeploymentSettings::shared().text("crashReporting.apiKey"));
        // The comparison above would also pass if both sides held the same wrong text, so the
        // key's shape is checked separately.
        EXPECT_TRUE(matches(state.configuration->apiKey, 32, kLowerHex));
        // One vendor identifier per launch: the user and the log metadata agree.
        EXPECT_EQ(vendorCalls, 1);
        ASSERT_TRUE(state.user.id);
        auto handler = std::dynamic_pointer_cast<LokiLogHandler>(monitoring.logger.handler());
        ASSERT_TRUE(handler);
        EXPECT_EQ(handler->metadataValue("visitor_id")->string(), *state.user.id);
        // A UUID's text is 32 hex digits and 4 hyphens, 36 characters; the alphabet has no
        // capitals, so the id must be in lower case.
        EXPECT_TRUE(matches(*state.user.id, 36, kLowerHex + "-"));
        EXPECT_FALSE(state.user.email);
        EXPECT_FALSE(state.user.name);
    }
}

TEST_F(CrashReportingTest, BreadcrumbsMapToTheReporterCategories) {
    auto monitoring = live(Monitoring::Environment::staging);
    // Five types keep their name; `other` becomes `manual` and `event` becomes `user`.
    const std::vector<std::pair<Monitoring::BreadcrumbType, CrashReporter::BreadcrumbCategory>> table{
        {Monitoring::BreadcrumbType::log, CrashReporter::BreadcrumbCategory::log},
        {Monitoring::BreadcrumbType::state, CrashReporter::BreadcrumbCategory::state},
        {Monitoring::BreadcrumbType::navigation, CrashReporter::BreadcrumbCategory::navigation},
        {Monitoring::BreadcrumbType::process, CrashReporter::BreadcrumbCategory::process},
        {Monitoring::BreadcrumbType::request, CrashReporter::BreadcrumbCategory::request},
        {Monitoring::BreadcrumbType::other, CrashReporter::BreadcrumbCategory::manual},
        {Monitoring::BreadcrumbType::event, CrashReporter::BreadcrumbCategory::user},
    };
    for (const auto& [type, category] : table) monitoring.breadcrumb(toString(category), std::nullopt, type);
    monitoring.breadcrumb("with data", Monitoring::BreadcrumbMetadata{{"screen", "feed"}},
                          Monitoring::BreadcrumbType::navigation);
    const auto crumbs = CrashReporter::shared().state().breadcrumbs;
    ASSERT_EQ(crumbs.size(), table.size() + 1);
    // Breadcrumbs come back in the order they were left, so row i of the table matches crumb i,
    // and the one with data is the extra one at the back.
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(crumbs[i].category, table[i].second);
        EXPECT_FALSE(crumbs[i].metadata) << "absent metadata stays absent";
    }
    ASSERT_TRUE(crumbs.back().metadata);
    EXPECT_EQ(crumbs.back().metadata->at("screen").string(), "feed");
}

TEST_F(CrashReportingTest, OnlyTheLastBreadcrumbsAreKept) {
    auto monitoring = live(Monitoring::Environment::staging);
    for (std::size_t i = 0; i < CrashReporter::breadcrumbLimit + 5; ++i)
        monitoring.breadcrumb("step " + std::to_string(i), std::nullopt, Monitoring::BreadcrumbType::state);
    const auto crumbs = CrashReporter::shared().state().breadcrumbs;
    // With five more than the limit, steps 0 to 4 are pushed out and "step 5" is the oldest one
    // left, whatever the limit is.
    ASSERT_EQ(crumbs.size(), CrashReporter::breadcrumbLimit);
    EXPECT_EQ(crumbs.front().message, "step 5");
}

TEST_F(CrashReportingTest, HandledErrorsAreWrittenOnceStartedWithBreadcrumbsAndUser) {
    auto monitoring = live(Monitoring::Environment::production);
    monitoring.notifyError(std::runtime_error("before start"));
    EXPECT_TRUE(reports().empty());

    monitoring.start();
    monitoring.breadcrumb("opened job", Monitoring::BreadcrumbMetadata{{"job", "J-9"}},
                          Monitoring::BreadcrumbType::event);
    monitoring.notifyError(foundation::NSError("KeychainError", 4, {}));
    const auto lines = reports();
    // One line, not two: the error notified before start() is dropped, not held back and written
    // later.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["error"]["domain"], "KeychainError");
    EXPECT_EQ(lines[0]["error"]["code"], 4);
    EXPECT_EQ(lines[0]["release_stage"], "production");
    EXPECT_EQ(lines[0]["user"]["id"], *CrashReporter::shared().state().user.id);
    ASSERT_EQ(lines[0]["breadcrumbs"].size(), 1u);
    // The whole object is compared, so an added member would fail here too. The `event` type is
    // written under its reporter category, "user".
    EXPECT_EQ(lines[0]["breadcrumbs"][0],
              (nlohmann::json{{"message", "opened job"}, {"type", "user"}, {"metadata", {{"job", "J-9"}}}}));
}
