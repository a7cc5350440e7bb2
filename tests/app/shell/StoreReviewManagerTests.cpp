/*
 * Drives the review manager with user actions and checks when it asks for a store review and what
 * it leaves in storage. The fixture swaps in an environment with in-memory defaults and a bundle
 * reporting a chosen version, and manager() counts requests instead of showing a prompt. Each test
 * feeds actions to didPerform, then reads the request count, the stored counters and the last
 * version prompted.
 */
#include <gtest/gtest.h>

#include "app/core/AppEnvironment.h"
#include "app/core/StoreReviewManager.h"
#include "clients/BundleClient/BundleClient.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "platform/system/SKStoreReviewController.h"
#include "platform/ui/UIApplication.h"
#include "tests/support/ProcessReset.h"

using Action = kestrova::StoreReviewManager::Action;
using Key = kestrova::KeyValueStorage::Key;

namespace {

class StoreReviewManagerTest : public ::testing::Test {
protected:
    StoreReviewManagerTest() : environment(kestrova::AppEnvironment{}) {
        auto& env = environment.value();
        env.userDefaults = std::make_shared<kestrova::KeyValueStorage>(kestrova::KeyValueStorage::inMemory());
        env.bundle = std::make_shared<kestrova::BundleClient>();
        // The closure reads the fixture's version on each call, so assigning a new one in mid-test
        // acts as an app update.
        env.bundle->infoDictionary = [this] {
            foundation::PropertyListDictionary info;
            info["CFBundleShortVersionString"] = foundation::PropertyList(version);
            return std::optional(info);
        };
    }
    kestrova::StoreReviewManager manager() {
        return kestrova::StoreReviewManager::make([this] { ++requests; });
    }
    std::optional<std::string> prompted() {
        return environment.value().userDefaults->getString(Key::lastVersionPromptedForReview);
    }

    // Declared before the environment and so destroyed after it: the bundle closure never outlives
    // the string it reads.
    std::string version = "4.2.0";
    int requests = 0;
    kestrova::AppEnvironment::TestOverride environment;
};

}  // namespace

TEST_F(StoreReviewManagerTest, OnlyTheSecondSaveAndTheFourthDetailsExitAskInAVersionNotYetPrompted) {
    auto reviews = manager();
    // The numbers are running totals of requests, not requests per step.
    const std::vector<std::pair<Action, int>> steps = {
        {Action::saveJob, 0},          {Action::saveJob, 1},          {Action::saveJob, 1},  // the second save asks
        {Action::displayJobDetail, 1}, {Action::displayJobDetail, 1}, {Action::displayJobDetail, 1},
        {Action::displayJobDetail, 1},  // the fourth exit: already prompted in this version
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        reviews.didPerform(steps[i].first);
        EXPECT_EQ(requests, steps[i].second) << "step " << i;
    }
    EXPECT_EQ(prompted(), "4.2.0");
    EXPECT_EQ(environment.value().userDefaults->getInt(Key::savedJobCount), 3);
    EXPECT_EQ(environment.value().userDefaults->getInt(Key::jobDetailDisplayCount), 4);

    // After an update the save counter is past 2 for good; shortlists ask once per version.
    version = "4.3.0";
    // The fourth save in storage: the counter goes from 3 to 4, so nothing is asked although 4.3.0
    // has not been prompted yet.
    reviews.didPerform(Action::saveJob);
    EXPECT_EQ(requests, 1);
    reviews.didPerform(Action::acceptShortlist);
    reviews.didPerform(Action::acceptShortlist);
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(prompted(), "4.3.0");
}

TEST_F(StoreReviewManagerTest, TheFourthDetailsExitAsksWhenTheVersionIsNew) {
    auto reviews = manager();
    // The fourth exit asks; the fifth leaves the total at 1.
    for (int i = 0; i < 5; ++i) reviews.didPerform(Action::displayJobDetail);
    EXPECT_EQ(requests, 1);
}

TEST_F(StoreReviewManagerTest, TheLiveRequestNeedsAWindowSceneButTheVersionCountsAnyway) {
    kestrova::testing::resetProcessWideValues();
    sysui::SKStoreReviewController::reset();
    // live() goes to the system controller rather than the fixture's counter, hence the reset
    // before it and the check on the controller's own list.
    auto reviews = kestrova::StoreReviewManager::live();
    reviews.didPerform(Action::acceptShortlist);
    EXPECT_TRUE(sysui::SKStoreReviewController::requests().empty());
    EXPECT_EQ(prompted(), "4.2.0");
    kestrova::testing::resetProcessWideValues();
}
