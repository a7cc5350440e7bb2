/*
 * Checks the path a request to open a job ad takes up through the view models, without drawing a
 * screen. The tests trigger the saved and applied lists directly through their testing hooks. The
 * container joins both lists into `presentJobDetails`, adding the display context of the list the
 * ad came from. The tab container above it turns that into a `JobDetail` navigation value. Each
 * test collects what comes out at its level and compares it with the ad it put in.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/jobs/JobAdSaveManager.h"
#include "app/jobs/ProfilesNavigationButton.h"
#include "app/myjobs/AppliedJobsViewModel.h"
#include "app/myjobs/MyJobsContainerViewModel.h"
#include "app/myjobs/SavedJobAdsViewModel.h"
#include "app/shell/HomeViewContainerViewModel.h"
#include "tests/app/myjobs/MyJobsTestSupport.h"

using kestrova::AppliedJobsList;
using kestrova::JobDetailsData;
using kestrova::JobDetailsDisplayContext;
using kestrova::MyJobsContainerViewModel;

namespace {

class MyJobsContainerTest : public myjobstest::SignedInTest {
protected:
    std::shared_ptr<kestrova::JobAdSaveManager> manager = std::make_shared<kestrova::JobAdSaveManager>();
};

// The values are positional, so their order has to follow the field order of `Shortlist`; a field
// added in the middle shifts the ones after it.
kestrova::Shortlist someShortlist() {
    return kestrova::Shortlist{"Company", "Internship", std::nullopt, "Paris",
                               *foundation::URL::fromString("https://www.kestrova.test/shortlists/77"), "Shortlisted offer",
                               myjobstest::numberedId(77), "", false, std::nullopt, std::nullopt, "Audit",
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt, {},
                               kestrova::Status::unspecified, std::nullopt, std::nullopt, std::nullopt};
}

}  // namespace

TEST_F(MyJobsContainerTest, OpensOnSavedAndJoinsBothListsRequestsToOpenAJobAd) {
    MyJobsContainerViewModel model(manager);
    EXPECT_EQ(model.currentSegment.get(), MyJobsContainerViewModel::Segment::saved);
    EXPECT_EQ(model.navigationViewModel->title, "My jobs");

    // Declared before the subscription, whose closure holds it by reference, so that it is
    // destroyed after it.
    std::vector<JobDetailsData> opened;
    auto openings = model.presentJobDetails.sink([&](const JobDetailsData& data) { opened.push_back(data); });
    const auto saved = myjobstest::numberedAd(1, true);
    model.savedJobsViewModel->presentDetailsForTesting(saved);
    const auto applied = myjobstest::numberedAd(2);
    model.appliedJobsViewModel->presentForTesting(AppliedJobsList::JobWrapper::jobAd(applied));
    model.appliedJobsViewModel->presentForTesting(AppliedJobsList::JobWrapper::shortlist(someShortlist()));

    // Comparing the whole vector checks order, context and absence together: three presentations
    // went in and exactly two entries may come out.
    EXPECT_EQ(opened, (std::vector{JobDetailsData{saved, JobDetailsDisplayContext::saved},
                                   JobDetailsData{applied, JobDetailsDisplayContext::applied}}))
        << "a shortlist is not opened as job details";
}

TEST_F(MyJobsContainerTest, TheTabContainerPassesTheSavedTabsRequestsToTheMainCoordinator) {
    kestrova::HomeViewContainerViewModel home(kestrova::HomeViewContainerViewModel::TabIndex::home, manager);
    ASSERT_TRUE(home.myJobsContainerViewModel);
    std::vector<kestrova::HomeViewContainerViewModel::Navigation> asked;
    auto subscription = home.navigation.sink([&](const auto& navigation) { asked.push_back(navigation); });

    const auto saved = myjobstest::numberedAd(3, true);
    home.myJobsContainerViewModel->savedJobsViewModel->presentDetailsForTesting(saved);
    ASSERT_EQ(asked.size(), 1u);
    // `get_if` gives null when the navigation holds another alternative, hence the assertion
    // before the use. The pointer reaches into `asked[0]`, so nothing may be added to `asked`
    // while it is in use.
    const auto* detail = std::get_if<kestrova::HomeViewContainerViewModel::Navigation::JobDetail>(&asked[0].value);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->data, (JobDetailsData{saved, JobDetailsDisplayContext::saved}));
}
