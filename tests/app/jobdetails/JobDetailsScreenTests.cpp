#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "app/jobdetails/JobDetailsCoordinator.h"
#include "app/jobdetails/MessageBannerComponentViewModel.h"
#include "app/myjobs/JobAdSaveManager.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"
#include "tests/app/jobdetails/JobDetailsEnvironmentTest.h"

using kestrova::JobAdSaveManager;
using kestrova::JobDetailsCoordinator;
using kestrova::JobDetailsData;
using kestrova::JobDetailsDisplayContext;
using kestrova::MessageBannerComponentViewModel;
using kestrova::TrackingEvent;

namespace {

class JobDetailsScreenTest : public jobdetailstest::JobDetailsEnvironmentTest {
protected:
    JobDetailsScreenTest() {
        shelltest::signInDemoStudent(env(), platform, mainQueue);
        const auto feed = shelltest::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        if (!feed || feed->jobAds.empty()) throw std::runtime_error("the demo feed did not load");
        jobAd = std::make_unique<kestrova::JobAdModel>(feed->jobAds.front());
        nav->setViewControllers({lumaform::HostingScreenController::make(views::Text("tabs"))}, false);
        showWindow();
    }

    void open(const kestrova::JobAdModel& ad, JobDetailsDisplayContext context) {
        flow = JobDetailsCoordinator::make(nav, JobDetailsData{ad, context}, saveManager);
        flow->start();
        mainQueue.runUntilIdle();
        driver.settle();
    }
    bool shows(const std::string& text) const { return driver.screenText().find(text) != std::string::npos; }

    std::unique_ptr<kestrova::JobAdModel> jobAd;
    std::shared_ptr<JobAdSaveManager> saveManager = std::make_shared<JobAdSaveManager>();
    std::shared_ptr<JobDetailsCoordinator> flow;
};

const auto kDetailsContext = TrackingEvent::JobScreenContext::feedbox(false);

}  // namespace

TEST_F(JobDetailsScreenTest, TheRecordDecidesBetweenTheOpenAppliedAndExpiredScreens) {
    auto archived = *jobAd;
    archived.isArchived = true;
    auto applied = *jobAd;
    applied.stateUpdateTime = kestrova::ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(1709632800));
    struct Case {
        const char* name;
        kestrova::JobAdModel ad;
        JobDetailsDisplayContext context;
        std::optional<MessageBannerComponentViewModel> banner;
    };
    const Case cases[] = {
        {"an open ad from the feed", *jobAd, JobDetailsDisplayContext::feed, std::nullopt},
        {"an archived ad from the saved list", archived, JobDetailsDisplayContext::saved,
         MessageBannerComponentViewModel::jobArchived()},
        {"an applied ad, archived too", [&] { auto a = applied; a.isArchived = true; return a; }(),
         JobDetailsDisplayContext::applied, MessageBannerComponentViewModel::jobApplied(applied.stateUpdateTime->date())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nav->popToRootViewController(false);
        open(c.ad, c.context);
        EXPECT_TRUE(shows(c.ad.title)) << driver.screenText();
        EXPECT_TRUE(driver.exists("job_details_offer_details_title"));
        const std::string expired = MessageBannerComponentViewModel::jobArchived().title();
        const std::string appliedOn = MessageBannerComponentViewModel::jobApplied(applied.stateUpdateTime->date()).title();
        EXPECT_EQ(shows(expired), c.banner && c.banner->kind() == MessageBannerComponentViewModel::Kind::jobArchived);
        EXPECT_EQ(shows(appliedOn), c.banner && c.banner->kind() == MessageBannerComponentViewModel::Kind::jobApplied);
    }
}

TEST_F(JobDetailsScreenTest, ASnackbarHidesFourSecondsAfterItCameAndAReplacementGetsItsOwnFourSeconds) {
    open(*jobAd, JobDetailsDisplayContext::feed);
    const std::string saved = env().localization->localize("job_details_snackbar_save_message");
    const std::string unsaved = env().localization->localize("job_details_snackbar_unsave_message");

    auto save = saveManager->action(JobAdSaveManager::Action::save(kDetailsContext), *jobAd);
    driver.settle();
    ASSERT_TRUE(shows(saved)) << driver.screenText();
    mainQueue.advance(2);
    auto unsave = saveManager->action(JobAdSaveManager::Action::unsave(kDetailsContext), *jobAd);
    driver.settle();
    ASSERT_TRUE(shows(unsaved));

    mainQueue.advance(2.5);  // the first snackbar's four seconds are over
    driver.settle();
    EXPECT_TRUE(shows(unsaved)) << "the first hiding leaves the snackbar that replaced it";
    mainQueue.advance(1.6);
    driver.settle();
    EXPECT_FALSE(shows(unsaved));
    EXPECT_FALSE(shows(saved));
}
