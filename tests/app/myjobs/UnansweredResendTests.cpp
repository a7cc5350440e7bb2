// A save or an unsave made on the switch whose first try lost its answer after the server acted on
// it, and whose next tries the server said nothing about: answered 503, cut, refused 401 with a
// token refresh that met a 503, or not connected at all. Nothing of it is told as a failure; the switch and My jobs end as the server holds the ad.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/jobs/SaveButton.h"
#include "app/myjobs/MyJobsContainerView.h"
#include "app/myjobs/SavedJobAdsViewModel.h"
#include "services/Services/Services.h"
#include "tests/app/myjobs/MyJobsTestSupport.h"
#include "tests/app/myjobs/SavedListReads.h"

using kestrova::JobAdSaveManager;
using Result = JobAdSaveManager::ActionResult;

namespace {

constexpr const char* kSaveJobPath = "/kestrova.mobile.v1/MobileService/SaveJobAd";
constexpr const char* kUnsaveJobPath = "/kestrova.mobile.v1/MobileService/DismissJobAd";

enum class Later { unavailable, cut, refreshUnavailable, notConnected };

struct Case {
    const char* name;
    bool save;  // else an unsave of a saved ad
    Later later;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class UnansweredResendTest : public myjobstest::SignedInTest, public ::testing::WithParamInterface<Case> {
protected:
    bool lists(const foundation::UUID& id) const { return myjobstest::savedListHolds(*myJobs, id); }
    bool listShown() const { return myjobstest::savedListShown(*myJobs); }
    std::string toggleValue() { return driver.get("save_job_button").value(); }

    std::shared_ptr<JobAdSaveManager> manager = std::make_shared<JobAdSaveManager>();
    std::shared_ptr<kestrova::MyJobsContainerViewModel> myJobs = std::make_shared<kestrova::MyJobsContainerViewModel>(manager);
};

}  // namespace

TEST_P(UnansweredResendTest, NoFailureIsToldAndTheScreensEndAsTheServerHoldsIt) {
    const auto c = GetParam();
    const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && !feed->jobAds.empty());
    auto ad = feed->jobAds.front();
    if (!c.save) {
        ASSERT_TRUE(testsupport::awaitOnMainQueue(env().services->jobs.saveJob(ad.id), mainQueue));
        ad.isSaved = true;
    }
    const char* path = c.save ? kSaveJobPath : kUnsaveJobPath;
    std::vector<Result> results;
    auto recording = manager->actionResult.sink([&](const Result& r) { results.push_back(r); });
    auto model = kestrova::SaveJobButtonViewModel::make(ad, manager);
    show(views::Node(kestrova::SaveJobButton{model}));
    const std::string asked = c.save ? "on" : "off";

    // The first try is acted on and its connection cut: its outcome stays open for the next try (no
    // read is made between tries, which could show an earlier try's state while this one may land).
    auto& server = platform.server();
    server.injectFault({.path = path, .actsAfterCut = true});
    if (c.later == Later::unavailable) {
        server.injectFault({.path = path, .count = 3, .status = 503, .body = R"({"code":14,"message":"unavailable","details":[]})"});
    } else if (c.later == Later::cut) {
        server.injectFault({.path = path, .count = 3, .cutConnection = true});
    } else if (c.later == Later::refreshUnavailable) {
        // Refused for the token alone: the refresh it starts meets a server fault each time.
        server.injectFault({.path = path, .count = 3, .status = 401});
        server.injectFault({.path = "/oauth2/v1/token", .count = 3, .status = 503});
    }
    driver.toggle(driver.get("save_job_button"));
    EXPECT_EQ(toggleValue(), asked);
    const auto sentAgain = [&] {
        for (const auto& entry : probe.logs->entries(logging::Level::notice))
            if (entry.message == "Write's answer lost: sending it again") return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(sentAgain, 30));
    ASSERT_TRUE(server.waitForAnswers(path, 1, std::chrono::seconds(30))) << "the first try was not acted on";
    if (c.later == Later::notConnected) server.stop();

    ASSERT_TRUE(waitThroughTries([&] { return !manager->hasActionOnItsWay(ad.id); }, 60));
    for (const auto& result : results) EXPECT_NE(result.kind, Result::Kind::failure) << "a failure was told";
    EXPECT_NE(driver.topLayer().message, c.save ? "The job could not be saved. Please try again."
                                                : "The job could not be removed from your saved jobs. Please try again.");
    if (c.later == Later::notConnected) {
        // Nothing can read it now: it stays as she made it, its outcome open, and she hears that it
        // may not have been saved.
        EXPECT_TRUE(manager->hasUnknownOutcome(ad.id));
        ASSERT_TRUE(waitUntil([&] { return driver.topLayer().message.find("it may not have been saved") != std::string::npos; }))
            << driver.topLayer().message;
        driver.answerAlert("OK");
        EXPECT_EQ(toggleValue(), asked) << "the switch went back on a try the server said nothing about";
        return;
    }
    // Read once the tries ended, the ad settles as the server holds it.
    ASSERT_TRUE(waitUntil([&] { return !manager->hasUnknownOutcome(ad.id); }, 30));
    EXPECT_EQ(toggleValue(), asked) << "the switch went back on a try the server said nothing about";
    EXPECT_EQ(driver.topLayer().message.find("may not have been saved"), std::string::npos)
        << "told it may not have been saved, while a read shows the server holds it";

    // My jobs reads what is left open and lists the ad as the server does.
    push(views::Node(kestrova::MyJobsContainerView{}).environmentObject(myJobs));
    ASSERT_TRUE(waitUntil([&] { return listShown() && !manager->isReadingAgain(ad.id); }, 60));
    EXPECT_EQ(serverHoldsSaved(ad.id), c.save);
    ASSERT_TRUE(waitUntil([&] { return lists(ad.id) == c.save; }, 60)) << driver.screenText();
    EXPECT_EQ(manager->savedState(ad.id), c.save);
    for (const auto& result : results) EXPECT_NE(result.kind, Result::Kind::failure) << "a failure was told";
}

INSTANTIATE_TEST_SUITE_P(
    AfterALostAnswer, UnansweredResendTest,
    ::testing::Values(Case{"save_then_503", true, Later::unavailable}, Case{"save_then_cut", true, Later::cut},
                      Case{"save_then_not_connected", true, Later::notConnected},
                      Case{"save_then_401_whose_refresh_met_503", true, Later::refreshUnavailable},
                      Case{"unsave_then_503", false, Later::unavailable}, Case{"unsave_then_cut", false, Later::cut},
                      Case{"unsave_then_not_connected", false, Later::notConnected}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
