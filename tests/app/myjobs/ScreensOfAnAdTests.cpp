// Every screen of a job ad shows it as the save manager has it. Her save or unsave whose every try
// was cut before the server acted: while its outcome is unsettled, the details' switch, the search
// card, the feed and My jobs agree on her change (My jobs listing what the server lists with her
// save added or her unsave left out, also when it reads the list again); once its end is known, where the server is, every
// screen shows what the server holds, and a tap on the switch acts on what it shows.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "JobService/JobService.h"
#include "app/feed/HomeViewModel.h"
#include "app/jobs/JobAdCardViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/jobs/SaveButton.h"
#include "app/myjobs/MyJobsContainerView.h"
#include "app/myjobs/SavedJobAdsViewModel.h"
#include "platform/http/Request.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"
#include "tests/app/myjobs/MyJobsTestSupport.h"
#include "tests/app/myjobs/SavedListReads.h"

using kestrova::JobAdSaveManager;

namespace {

constexpr const char* kSaveJobPath = "/kestrova.mobile.v1/MobileService/SaveJobAd";
constexpr const char* kUnsaveJobPath = "/kestrova.mobile.v1/MobileService/DismissJobAd";
// The first try and the three sent again after its lost answer.
constexpr int kTries = 4;

struct Case {
    const char* name;
    bool unsave;  // from a row of My jobs, of an ad the server holds saved; else a save on the details' switch
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ScreensOfAnAdTest : public myjobstest::SignedInTest, public ::testing::WithParamInterface<Case> {
protected:
    bool listed(const foundation::UUID& id) const { return myjobstest::savedListHolds(*myJobs, id); }
    bool listShown() const { return myjobstest::savedListShown(*myJobs); }
    std::string switchValue() { return driver.get("save_job_button").value(); }
    bool feedHolds(const foundation::UUID& id) const { return feed->feedBuilderForTesting()->jobAds.contains(id); }
    // My jobs comes on screen again with its list marked stale: it reads the server's list again.
    void myJobsReadsAgain() {
        const auto asked = platform.server().answers("/kestrova.mobile.v1/MobileService/ListSavedJobAds");
        myJobs->savedJobsViewModel->setShouldReloadForTesting(true);
        myJobs->savedJobsViewModel->reloadIfNeeded();
        ASSERT_TRUE(waitUntil([&] {
            return platform.server().answers("/kestrova.mobile.v1/MobileService/ListSavedJobAds") > asked && listShown();
        }, 60));
        mainQueue.runUntilIdle();
        driver.settle();
    }

    std::shared_ptr<JobAdSaveManager> manager = std::make_shared<JobAdSaveManager>();
    std::shared_ptr<kestrova::MyJobsContainerViewModel> myJobs = std::make_shared<kestrova::MyJobsContainerViewModel>(manager);
    std::shared_ptr<kestrova::HomeViewModel> feed =
        std::make_shared<kestrova::HomeViewModel>(manager, reactive::PassthroughSubject<kestrova::FeedContainerViewModel::Navigation>());
};

}  // namespace

TEST_P(ScreensOfAnAdTest, WhileUnsettledTheyShowHerChangeAndOnceSettledWhatTheServerHolds) {
    const auto c = GetParam();
    const auto page = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(page && !page->jobAds.empty());
    auto ad = page->jobAds.front();
    if (c.unsave) {
        ASSERT_TRUE(testsupport::awaitOnMainQueue(env().services->jobs.saveJob(ad.id), mainQueue));
        ad.isSaved = true;
    } else {
        ASSERT_TRUE(waitUntil([&] { return feedHolds(ad.id); }, 60)) << "the feed shows the offer";
    }
    const auto details = kestrova::SaveJobButtonViewModel::make(ad, manager);
    const auto searchCard = kestrova::JobAdCardViewModel::make(ad, {}, manager, kestrova::JobAdCardViewModel::DisplayContext::search());
    show(views::VStack({views::Node(kestrova::SaveJobButton{details}),
                        views::Node(kestrova::MyJobsContainerView{}).environmentObject(myJobs)}));
    ASSERT_TRUE(waitUntil([&] { return listShown() && listed(ad.id) == c.unsave; }, 60)) << driver.screenText();

    const char* path = c.unsave ? kUnsaveJobPath : kSaveJobPath;
    platform.server().injectFault({.path = path, .count = kTries, .cutConnection = true});
    if (c.unsave) {
        driver.toggle(driver.get("jobad_card_view_save_button"));
        // The card lets it go after its half a second.
        mainQueue.advance(0.5);
    } else {
        driver.toggle(driver.get("save_job_button"));
    }
    ASSERT_TRUE(waitThroughTries([&] { return manager->hasUnknownOutcome(ad.id) && !manager->hasActionOnItsWay(ad.id); }, 60))
        << platform.server().requests(path).size() << " tries, on its way: " << manager->hasActionOnItsWay(ad.id) << "\n"
        << driver.screenText();
    ASSERT_EQ(platform.server().requests(path).size(), static_cast<std::size_t>(kTries));
    ASSERT_EQ(serverHoldsSaved(ad.id), c.unsave) << "no try reached the server";
    // The notice of the lost tries comes on a later turn of the main queue than their end: it is
    // waited for, so that it cannot cover the screens read below.
    ASSERT_TRUE(waitUntil([&] { return driver.topLayer().heading == "alert"; }, 60)) << driver.screenText();
    EXPECT_NE(driver.topScreenText().find("it may not have been saved"), std::string::npos) << driver.topScreenText();
    while (driver.topLayer().heading == "alert") driver.answerAlert("OK");

    // Unsettled: her change on every screen, also on one made now from what the server lists.
    const bool herChange = !c.unsave;
    // The feed takes an offer she unsaved back only at its next load: it is checked where she saved.
    const auto agreeOn = [&](bool saved, const char* when, bool feedShows = true) {
        SCOPED_TRACE(when);
        EXPECT_EQ(switchValue(), saved ? "on" : "off") << "the details' switch";
        EXPECT_EQ(searchCard->isSaved(), saved) << "the search card";
        EXPECT_EQ(kestrova::JobAdCardViewModel::make(ad, {}, manager, kestrova::JobAdCardViewModel::DisplayContext::search())
                      ->isSaved(),
                  saved)
            << "a search card made again from the server's ad";
        if (!c.unsave && feedShows) {
            EXPECT_EQ(feedHolds(ad.id), !saved) << "the feed shows only what she did not save";
        }
    };
    agreeOn(herChange, "on its way");
    EXPECT_EQ(listed(ad.id), herChange) << "My jobs shows the server's rows with her change applied:\n" << driver.screenText();
    myJobsReadsAgain();
    EXPECT_EQ(listed(ad.id), herChange) << "read again, the list still shows her change:\n" << driver.screenText();
    agreeOn(herChange, "on its way, My jobs read again");

    // Past the window, on the app's clock, no try can land any more: the registry reads the ad, finds
    // the server without her change and makes it again; every screen then shows what the server holds.
    mainQueue.advance(2 * http::kDefaultTimeoutInterval + 1);
    ASSERT_TRUE(waitThroughTries(
        [&] {
            return serverHoldsSaved(ad.id) == std::optional<bool>(herChange) && !manager->hasUnknownOutcome(ad.id) &&
                   !manager->hasActionOnItsWay(ad.id);
        },
        60))
        << "her change is made again once its window ended:\n" << driver.screenText();
    mainQueue.runUntilIdle();
    driver.settle();
    while (driver.topLayer().heading == "alert") driver.answerAlert("OK");
    const auto held = serverHoldsSaved(ad.id);
    ASSERT_EQ(held, herChange);
    agreeOn(*held, "settled");
    ASSERT_TRUE(waitUntil([&] { return listed(ad.id) == *held; }, 30)) << "My jobs shows what the server lists:\n" << driver.screenText();
    myJobsReadsAgain();
    EXPECT_EQ(listed(ad.id), *held) << "and so does it read again";

    // The switch reads what the server holds: a tap turns that.
    platform.server().clearRequestLog();
    driver.toggle(driver.get("save_job_button"));
    const char* tapSends = *held ? kUnsaveJobPath : kSaveJobPath;
    ASSERT_TRUE(platform.server().waitForAnswers(tapSends, 1, std::chrono::seconds(60)));
    EXPECT_TRUE(platform.server().requests(*held ? kSaveJobPath : kUnsaveJobPath).empty()) << "the tap acted on another state";
    ASSERT_TRUE(waitUntil([&] { return !manager->hasActionOnItsWay(ad.id); }, 60));
    EXPECT_EQ(serverHoldsSaved(ad.id), !*held);
    agreeOn(!*held, "after the tap", !*held);
}

INSTANTIATE_TEST_SUITE_P(EveryTryCutBeforeTheServerActed, ScreensOfAnAdTest,
                         ::testing::Values(Case{"save_on_the_details", false}, Case{"unsave_on_my_jobs", true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
