// A job ad link in the signed-in app: the main flow returns to the tabs and the jobs tab opens
// the linked job ad's details over them, fetched once, however fast the server answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/jobdetails/JobDetailsCoordinator.h"
#include "app/shell/AppSeams.h"
#include "app/shell/MainCoordinator.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"
#include "tests/app/jobdetails/JobDetailsEnvironmentTest.h"

using kestrova::JobDetailsCoordinator;
using kestrova::MainCoordinator;
using kestrova::NavigationAction;

namespace {

using shelltest::kGetJobAd;

class JobAdLinkTest : public jobdetailstest::JobDetailsEnvironmentTest {
protected:
    JobAdLinkTest() {
        shelltest::signInDemoStudent(env(), platform, mainQueue);
        const auto feed = shelltest::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        if (!feed || feed->jobAds.size() < 2) throw std::runtime_error("the demo feed did not load");
        jobAds = feed->jobAds;
        // Every fetch of a job ad passes here, whoever asks.
        auto live = env().services->jobs.jobDetails;
        env().services->jobs.jobDetails = [this, live](const foundation::UUID& id) {
            fetched.push_back(id);
            return live(id);
        };
    }

    // The server that answers at once: the job ad is there before the main queue turns.
    void answerAtOnce() {
        env().services->jobs.jobDetails = [this](const foundation::UUID& id) -> kestrova::JobService::Publisher<kestrova::JobAdModel> {
            fetched.push_back(id);
            for (const auto& ad : jobAds) {
                if (ad.id == id) return reactive::Just<kestrova::JobAdModel>(ad).setFailureType<kestrova::JobServiceError>();
            }
            throw std::logic_error("not a job ad of the feed");
        };
    }

    std::shared_ptr<MainCoordinator> startMainFlow() {
        // As the app coordinator has them before any flow starts.
        kestrova::installAppSeams();
        auto main = MainCoordinator::make(nav, window, kestrova::HomeViewContainerViewModel::TabIndex::home);
        main->start();
        showWindow();
        return main;
    }
    static foundation::URL link(const kestrova::JobAdModel& ad) {
        return *foundation::URL::fromString("kestrova://action?type=jobAd&id=" + ad.id.uuidString());
    }
    // The job ad of the job details flows running under the main flow, in order.
    static std::vector<foundation::UUID> openFlows(const MainCoordinator& main) {
        std::vector<foundation::UUID> ids;
        for (const auto& child : main.childCoordinators) {
            if (auto flow = std::dynamic_pointer_cast<JobDetailsCoordinator>(child)) ids.push_back(flow->jobDetailsData.jobAd.id);
        }
        return ids;
    }
    void settle() {
        mainQueue.runUntilIdle();
        driver.settle();
    }

    std::vector<kestrova::JobAdModel> jobAds;
    std::vector<foundation::UUID> fetched;
};

}  // namespace

TEST_F(JobAdLinkTest, ALaunchLinkOpensItsDetailsOverTheTabsEvenWhenTheServerAnswersAtOnce) {
    answerAtOnce();
    env().router->handle(link(jobAds[0]));  // before the main flow, as at launch
    auto main = startMainFlow();
    settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u) << "the tabs, then the job details that the return to the tabs left alone";
    EXPECT_TRUE(driver.exists("job_details_title")) << driver.screenText();
    EXPECT_NE(driver.screenText().find(jobAds[0].title), std::string::npos);
    EXPECT_EQ(openFlows(*main), std::vector{jobAds[0].id});
    EXPECT_EQ(fetched, std::vector{jobAds[0].id}) << "one fetch for one link";

    // A second link while the first job ad is open: its flow ends and the new one stays on top.
    env().router->navigate(NavigationAction::jobAd(jobAds[1].id));
    settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_NE(driver.screenText().find(jobAds[1].title), std::string::npos) << driver.screenText();
    EXPECT_EQ(openFlows(*main), std::vector{jobAds[1].id});
    EXPECT_EQ(fetched, (std::vector{jobAds[0].id, jobAds[1].id}));
}

TEST_F(JobAdLinkTest, TheServerIsAskedForALinkedJobAdOnce) {
    auto main = startMainFlow();
    env().router->navigate(NavigationAction::jobAd(jobAds[0].id));
    ASSERT_TRUE(mainQueue.runUntil([&] { return nav->viewControllers().size() == 2; }, 60));
    settle();
    EXPECT_EQ(openFlows(*main), std::vector{jobAds[0].id});
    EXPECT_EQ(fetched, std::vector{jobAds[0].id});
    // The details screen then asks for the company: a second fetch of the job ad, started with the
    // first, would have reached the server by the time that answer is in.
    ASSERT_TRUE(platform.server().waitForAnswers("/kestrova.mobile.v2/MobileService/GetCompany", 1, std::chrono::seconds(60)));
    EXPECT_EQ(platform.server().requests(kGetJobAd).size(), 1u);
}
