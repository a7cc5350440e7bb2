// The saved list after a save on its way: her save is listed meanwhile, and the list shows what the
// server holds once the save's answer has landed, not what it held when it was first asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "JobService/JobService.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/myjobs/MyJobsContainerView.h"
#include "app/myjobs/SavedJobAdsViewModel.h"
#include "services/Services/Services.h"
#include "tests/app/myjobs/MyJobsTestSupport.h"
#include "tests/app/myjobs/SavedListReads.h"
#include "tests/support/HeldAnswer.h"

using kestrova::JobAdSaveManager;
using testsupport::HeldAnswer;

namespace {

constexpr const char* kSaveJobPath = "/kestrova.mobile.v1/MobileService/SaveJobAd";
constexpr const char* kUnsaveJobPath = "/kestrova.mobile.v1/MobileService/DismissJobAd";
constexpr const char* kSavedListPath = "/kestrova.mobile.v1/MobileService/ListSavedJobAds";

class SaveLandingTest : public myjobstest::SignedInTest {
protected:
    bool lists(const foundation::UUID& id) const { return myjobstest::savedListHolds(*model, id); }
    bool listShown() const { return myjobstest::savedListShown(*model); }

    std::shared_ptr<JobAdSaveManager> manager = std::make_shared<JobAdSaveManager>();
    std::shared_ptr<kestrova::MyJobsContainerViewModel> model = std::make_shared<kestrova::MyJobsContainerViewModel>(manager);
};

}  // namespace

TEST_F(SaveLandingTest, ASaveOnItsWayWhenTheListLoadsIsListedOnceTheServerTookIt) {
    const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && !feed->jobAds.empty());
    const auto ad = feed->jobAds.front();

    HeldAnswer save(platform.server(), {.path = kSaveJobPath});
    manager->perform(JobAdSaveManager::Action::save(kestrova::TrackingEvent::JobScreenContext::feedbox(true)), ad);
    ASSERT_TRUE(save.waitUntilHeld());
    show(views::Node(kestrova::MyJobsContainerView{}).environmentObject(model));
    ASSERT_TRUE(waitUntil([&] { return listShown(); }, 60));
    EXPECT_TRUE(lists(ad.id)) << "asked for before the server took the save, the list shows her save on its way";

    ASSERT_TRUE(save.release());
    ASSERT_TRUE(platform.server().waitForAnswers(kSaveJobPath, 1, std::chrono::seconds(60)));
    ASSERT_TRUE(waitUntil([&] { return lists(ad.id); }, 60)) << driver.screenText();
    EXPECT_NE(driver.screenText().find(ad.title), std::string::npos);

    // Switching segments keeps it: the list reloaded with it is the one shown.
    const auto pickers = driver.findKind("Picker");
    ASSERT_FALSE(pickers.empty());
    driver.pick(pickers[0], "my_jobs_container_applied_segment_title");
    driver.pick(driver.findKind("Picker")[0], "my_jobs_container_saved_segment_title");
    mainQueue.runUntilIdle();
    driver.settle();
    EXPECT_TRUE(lists(ad.id));
}

TEST_F(SaveLandingTest, AnActionWaitingBehindOneOnItsWayIsNeverSentForTheNextStudent) {
    const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && !feed->jobAds.empty());
    const auto ad = feed->jobAds.front();
    const auto context = kestrova::TrackingEvent::JobScreenContext::of(kestrova::TrackingEvent::JobScreenContext::Case::jobAd);

    HeldAnswer save(platform.server(), {.path = kSaveJobPath});
    manager->perform(JobAdSaveManager::Action::save(context), ad);
    ASSERT_TRUE(save.waitUntilHeld());
    manager->perform(JobAdSaveManager::Action::unsave(context), ad);

    signOut();
    signInAs("second@kestrova.test");
    ASSERT_TRUE(save.release());
    const auto dropped = [&] {
        for (const auto& entry : probe.logs->entries(logging::Level::notice))
            if (entry.message == "Answer dropped: the session changed hands since its request was sent") return true;
        return false;
    };
    ASSERT_TRUE(mainQueue.runUntil(dropped, 60)) << "the save's answer came back to another student's session";
    mainQueue.runUntilIdle();
    EXPECT_TRUE(platform.server().requests("/kestrova.mobile.v1/MobileService/DismissJobAd").empty())
        << "the first student's unsave never leaves with the second student's session";

    // The second student's own actions on the same offer leave at once.
    manager->perform(JobAdSaveManager::Action::save(context), ad);
    EXPECT_TRUE(platform.server().waitForAnswers(kSaveJobPath, 2, std::chrono::seconds(60)));
}

// A list loaded once, then a save and an unsave made before the save's answer: the list reloads
// once the unsave has its answer, not on the save's, which would list the ad while the unsave
// still waits behind it.
TEST_F(SaveLandingTest, AnAdSavedThenUnsavedBeforeTheSavesAnswerIsNotListed) {
    const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && !feed->jobAds.empty());
    const auto ad = feed->jobAds.front();
    const auto context = kestrova::TrackingEvent::JobScreenContext::of(kestrova::TrackingEvent::JobScreenContext::Case::jobAd);
    show(views::Node(kestrova::MyJobsContainerView{}).environmentObject(model));
    ASSERT_TRUE(waitUntil([&] { return listShown(); }, 60));

    HeldAnswer save(platform.server(), {.path = kSaveJobPath});
    HeldAnswer unsave(platform.server(), {.path = kUnsaveJobPath});
    manager->perform(JobAdSaveManager::Action::save(context), ad);
    manager->perform(JobAdSaveManager::Action::unsave(context), ad);
    ASSERT_TRUE(save.release());
    // The unsave leaves on the save's answer, and is held: a list asked for now has the ad saved.
    ASSERT_TRUE(mainQueue.runUntil([&] { return unsave.isHeld(); }, 60));
    const auto allListsAnswered = [&] {
        return platform.server().waitForAnswers(kSavedListPath, platform.server().requests(kSavedListPath).size(),
                                                std::chrono::seconds(60));
    };
    ASSERT_TRUE(allListsAnswered());
    mainQueue.runUntilIdle();
    ASSERT_TRUE(unsave.release());
    ASSERT_TRUE(mainQueue.runUntil([&] { return !manager->hasActionOnItsWay(ad.id); }, 60));
    ASSERT_TRUE(allListsAnswered());
    mainQueue.runUntilIdle();
    driver.settle();
    EXPECT_FALSE(lists(ad.id)) << driver.screenText();
    EXPECT_EQ(driver.screenText().find(ad.title), std::string::npos);
}
