// A job ad link in the jobs tab: the main flow answers the same link by returning to the tabs on
// the main queue, and the tab's job details must come after that return, never before it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/feed/FeedContainerViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"
#include "tests/app/feed/FeedCardsTestSupport.h"

namespace {

class FeedJobAdLinkTest : public feedtest::FeedScreenTest {};

TEST_F(FeedJobAdLinkTest, TheLinkedJobAdIsFetchedOnlyAfterTheMainQueueTookTheLinkSoTheReturnToTheTabsComesFirst) {
    auto jobAd = kestrova::JobAdModel::Mock::build();
    jobAd.id = *foundation::UUID::fromString("7A3E0C55-2B1D-4E8F-9A60-3C4B5D6E7F80");
    // The fastest server: the job ad is there as soon as it is asked for.
    int fetches = 0;
    env().services->jobs.jobDetails = [&](const foundation::UUID&) -> kestrova::JobService::Publisher<kestrova::JobAdModel> {
        ++fetches;
        return reactive::Just<kestrova::JobAdModel>(jobAd).setFailureType<kestrova::JobServiceError>();
    };
    auto container = std::make_shared<kestrova::FeedContainerViewModel>(std::make_shared<kestrova::JobAdSaveManager>());

    // As in the app: the tab bar listens to the tab first, the main flow to the router after it.
    std::vector<std::string> seen;
    auto tab = container->navigation.sink([&](const kestrova::FeedContainerViewModel::Navigation& request) {
        if (const auto* data = request.jobDetailData()) seen.push_back("details of " + data->jobAd.id.uuidString());
    });
    auto mainFlow = env().router->action().receiveOn(env().scheduler).sink([&](const kestrova::NavigationAction& action) {
        if (action.kind() == kestrova::NavigationAction::Kind::jobAd) seen.push_back("back to the tabs");
    });

    env().router->navigate(kestrova::NavigationAction::jobAd(jobAd.id));
    EXPECT_EQ(fetches, 0) << "nothing is fetched on the sender's thread";
    mainQueue.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"back to the tabs", "details of " + jobAd.id.uuidString()}));
    EXPECT_EQ(fetches, 1);
}

}  // namespace
