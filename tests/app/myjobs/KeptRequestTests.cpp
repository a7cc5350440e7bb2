// Requests the save manager keeps for callers that may be gone before the answer.
#include <gtest/gtest.h>

#include "JobService/JobService.h"
#include "app/jobs/JobAdSaveManager.h"
#include "tests/support/SignedInScreenFixture.h"

using kestrova::JobAdSaveManager;
using Action = JobAdSaveManager::Action;
using Result = JobAdSaveManager::ActionResult;

namespace {

class KeptRequestTest : public testsupport::SignedInScreenTest {
protected:
    // Members are initialised before this body runs, so `signInAs` has already signed the student
    // in when the feed is requested. The throw stops a test from running against the mock ad that
    // `ad` starts with.
    KeptRequestTest() {
        const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        if (!feed || feed->jobAds.empty()) throw std::runtime_error("the demo feed did not load");
        ad = feed->jobAds[0];
    }

    kestrova::UserProfile profile = signInAs(testsupport::kDemoEmail);
    kestrova::JobAdModel ad = kestrova::JobAdModel::Mock::build();
};

TEST_F(KeptRequestTest, AKeptRequestRunsToItsOutcomeWithoutACaller) {
    auto manager = std::make_shared<JobAdSaveManager>();
    std::vector<Result> results;
    auto recording = manager->actionResult.sink([&](const Result& r) { results.push_back(r); });

    auto unknown = ad;
    unknown.id = *foundation::UUID::fromString("0B0B0B0B-0000-4000-8000-00000000DEAD");
    // The unknown ad goes first, yet its failure is expected last, at index 2, because each call
    // publishes its optimistic result at once.
    manager->perform(Action::dismiss(), unknown);
    manager->perform(Action::dismiss(), ad);
    ASSERT_TRUE(mainQueue.runUntil([&] { return tracking->named("job_dismissed").size() == 2; }, 30));
    // The wait ends at the second tracking event, so the queue is drained to let any late result
    // arrive before the count.
    mainQueue.runUntilIdle();
    ASSERT_EQ(results.size(), 3u) << "both optimistic results, then the failure of the unknown ad";
    EXPECT_EQ(results[2], Result::failure(Action::dismiss(), unknown));
}

}  // namespace
