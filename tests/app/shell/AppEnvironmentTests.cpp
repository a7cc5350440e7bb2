/*
 * Checks how the app's environment is made, overridden and built for the live program. One group
 * makes environments by hand with nearly all fields left out, to see how monitoring is kept, how
 * unset fields respond and how overrides nest. The other installs the live builder, which runs at
 * the first read of current() and whose result is shared until the process-wide values are reset.
 * Since current() is global, overrides are scoped objects and the live tests reset before and
 * after themselves.
 */
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <stdexcept>

#include "NavigationRouter/NavigationRouter.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "app/core/AppEnvironment.h"
#include "app/core/StoreReviewManager.h"
#include "app/shell/AppEnvironmentLive.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/BundleClient/BundleClient.h"
#include "monitoring/Monitoring.h"
#include "tests/support/AppEnvironmentFixture.h"

using kestrova::AppEnvironment;

namespace {

// Fills only bundle, locale and monitoring; the other arguments are null or empty. They are
// matched by position, so a new parameter of make() has to be added at the same place here.
AppEnvironment bare(std::string version, kestrova::Monitoring monitoring) {
    auto bundle = std::make_shared<kestrova::BundleClient>();
    bundle->bundleIdentifier = [] { return std::optional<std::string>("com.kestrova.app"); };
    bundle->infoDictionary = [version] {
        foundation::PropertyListDictionary info;
        // This is the entry the bundle's short version is read from, so the version passed in
        // comes back from shortVersionString().
        info["CFBundleShortVersionString"] = foundation::PropertyList(version);
        return std::optional(info);
    };
    return AppEnvironment::make(nullptr, bundle, foundation::Locale::current(), nullptr, nullptr, nullptr, nullptr,
                                nullptr, std::move(monitoring), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                {}, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(AppEnvironmentMake, TheKeptMonitoringNamesTheAppVersionButTheCallersCopyDoesNot) {
    testsupport::MonitoringProbe probe;
    // Kept by the test while a copy goes into the environment; logging through both shows which of
    // the two loggers was given the version.
    const kestrova::Monitoring given = probe.monitoring();
    const AppEnvironment environment = bare("3.14.1", given);

    environment.monitoring->logger.info("kept");
    given.logger.info("copy");
    const auto records = probe.logs->entries();
    ASSERT_EQ(records.size(), 2u);
    // Records come in the order of the two calls: the first is the environment's, the second the
    // caller's.
    EXPECT_EQ(records[0].metadata.at("app_version").description(), "3.14.1");
    EXPECT_EQ(records[1].metadata.count("app_version"), 0u);
}

// A test environment made without a field: reading that field throws and names it, whichever way
// the code reads it (through the pointer, by taking the shared record, as the scheduler or the
// clock), instead of crashing or letting the code skip its work.
TEST(AppEnvironmentFields, ReadingAFieldTheEnvironmentWasMadeWithoutThrowsNamingIt) {
    testsupport::MonitoringProbe probe;
    // From here to the end of the test, current() returns this sparse environment.
    AppEnvironment::TestOverride scope(bare("1", probe.monitoring()));
    const AppEnvironment& env = AppEnvironment::current();
    // Turns a read into text: what the logic_error says, or "no error" if the read went through.
    // Another type of exception is not caught and fails the test.
    const auto message = [](const std::function<void()>& read) -> std::string {
        try {
            read();
        } catch (const std::logic_error& error) {
            return error.what();
        }
        return "no error";
    };
    const auto names = [&](const std::function<void()>& read, const std::string& field) {
        // The field name is part of the text searched for, so an error that names the wrong field
        // does not pass.
        return message(read).find("AppEnvironment." + field + " is not set") != std::string::npos;
    };
    EXPECT_TRUE(names([&] { env.router->clearLatestActions(); }, "router")) << message([&] { env.router->clearLatestActions(); });
    EXPECT_TRUE(names([&] { std::shared_ptr<kestrova::NavigationRouter> kept = env.router; }, "router"));
    EXPECT_TRUE(names([&] { (void)env.services.shared(); }, "services"));
    EXPECT_TRUE(names([&] { const dispatch::AnyScheduler scheduler = env.scheduler; }, "scheduler"));
    EXPECT_TRUE(names([&] { (void)env.date(); }, "date"));
    // Asking whether a field is set is the one access to an unset field that must not throw.
    EXPECT_FALSE(env.router.isSet());

    // The fields it was made with read as usual.
    EXPECT_EQ(message([&] { (void)env.bundle->shortVersionString(); }), "no error");
    EXPECT_EQ(env.bundle->shortVersionString(), "1");
    // Written through current() and read back through env: both refer to the same object, so a
    // field can be supplied later and is then read normally.
    AppEnvironment::current().date = [] { return foundation::Date{0}; };
    EXPECT_EQ(env.date(), foundation::Date{0});
}

TEST(AppEnvironmentOverride, NestedOverridesWinInTurnAndRestoreWhatWasBefore) {
    testsupport::MonitoringProbe probe;
    AppEnvironment::TestOverride outer(bare("1", probe.monitoring()));
    // Addresses are compared, since the override must be the very object that current() hands out
    // and not an equal copy.
    EXPECT_EQ(&AppEnvironment::current(), &outer.value());
    {
        AppEnvironment::TestOverride inner(bare("2", probe.monitoring()));
        EXPECT_EQ(&AppEnvironment::current(), &inner.value());
        // The change lands in the inner environment and ends with it; closing the block destroys
        // that override and brings the outer one back.
        AppEnvironment::current().abTesting = nullptr;  // writable in place
    }
    EXPECT_EQ(&AppEnvironment::current(), &outer.value());
}

class LiveEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears an environment built by an earlier test, which would otherwise be returned
        // without the builder being called.
        kestrova::testing::resetProcessWideValues();
        kestrova::installLiveAppEnvironment();  // as the program does first thing
    }
    void TearDown() override { kestrova::testing::resetProcessWideValues(); }
    // As a member it is created before SetUp() and destroyed after TearDown(), so the live
    // environment is built and dropped while the platform exists.
    testsupport::LocalPlatform platform;
};

TEST_F(LiveEnvironmentTest, AReadWithNeitherABuilderNorAnOverrideThrows) {
    // Nothing has been read since the reset in SetUp(), so no built value can answer in place of
    // the missing builder.
    AppEnvironment::setLiveBuilder(nullptr);
    EXPECT_THROW(AppEnvironment::current(), std::logic_error);
    // The failed read must not stick: once a builder is installed again, the next read builds as
    // usual.
    kestrova::installLiveAppEnvironment();
    EXPECT_TRUE(AppEnvironment::current().router.isSet());
}

TEST_F(LiveEnvironmentTest, TheFirstReadBuildsOnceForStagingAndLaterReadsShareTheObjects) {
    AppEnvironment& first = AppEnvironment::current();
    AppEnvironment& second = AppEnvironment::current();
    EXPECT_EQ(&first, &second);
    ASSERT_TRUE(first.router.isSet());
    EXPECT_EQ(first.router.shared(), second.router.shared());
    EXPECT_EQ(first.services.shared(), second.services.shared());
    // Nothing in this test chooses an environment, so staging must already be in force after the
    // build.
    EXPECT_EQ(kestrova::NetworkKit::environment(), kestrova::NetworkEnvironment::staging);
    ASSERT_TRUE(first.monitoring->logger.metadataValue("app_version"));
    EXPECT_EQ(first.monitoring->logger.metadataValue("app_version")->description(), first.bundle->shortVersionString());

    // The reset drops the built value: the next read builds a new one. Identity is the router's
    // control block, which the weak reference keeps: the freed router's address may be reused at once.
    const std::weak_ptr<kestrova::NavigationRouter> oldRouter = first.router;
    // From here on first and second refer to a dropped value and must not be used; the test goes
    // on with the weak pointer and a new read.
    kestrova::testing::resetProcessWideValues();
    EXPECT_TRUE(oldRouter.expired()) << "the old value's router is released";
    const auto newRouter = AppEnvironment::current().router.shared();
    ASSERT_TRUE(newRouter);
    // owner_before orders by control block. For two pointers with the same owner it is false both
    // ways, so one true answer proves separate routers.
    EXPECT_TRUE(oldRouter.owner_before(newRouter) || newRouter.owner_before(oldRouter)) << "a router of its own";
}

TEST_F(LiveEnvironmentTest, TheLiveStoreReviewManagerCountsSavesInTheAppGroupDefaults) {
    AppEnvironment& live = AppEnvironment::current();
    ASSERT_TRUE(live.storeReviewManager.isSet());
    using Key = kestrova::KeyValueStorage::Key;
    live.storeReviewManager->didPerform(kestrova::StoreReviewManager::Action::saveJob);
    live.storeReviewManager->didPerform(kestrova::StoreReviewManager::Action::saveJob);
    // Two saves give 2, read through the environment's own defaults, so the manager must be
    // counting in that same store.
    EXPECT_EQ(live.userDefaults->getInt(Key::savedJobCount), 2);
    // The second save asked (no window scene here, so nothing shows): the version counts as prompted.
    EXPECT_EQ(live.userDefaults->getString(Key::lastVersionPromptedForReview), live.bundle->shortVersionString());
}
