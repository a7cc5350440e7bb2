/*
 * Runs job details flows on a navigation stack and checks when each ends, what it reports and who
 * hears the stack afterwards. Tests start with a single tabs screen and an earlier navigation
 * delegate in place. startFlow pushes the details and ties the flow's end to FlowParent; going
 * back or popping to the root takes screens off again. A running flow is itself the navigation
 * delegate, so stacked flows must end from the top down and hand that role back to the one before.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "app/core/StoreReviewManager.h"
#include "app/jobdetails/JobDetailsCoordinator.h"
#include "app/jobs/JobAdSaveManager.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"
#include "tests/app/jobdetails/JobDetailsEnvironmentTest.h"

using kestrova::JobDetailsCoordinator;
using kestrova::JobDetailsData;
using kestrova::JobDetailsDisplayContext;

namespace {

// The parent of the flows: counts the ends it is told of.
struct FlowParent {
    // Kept in the order of ending and compared by address only; a raw pointer here does not keep
    // an ended flow alive.
    std::vector<const kestrova::Coordinator*> finished;
    void jobDetailsCoordinatorDidFinish(kestrova::Coordinator& coordinator) { finished.push_back(&coordinator); }
};

// The navigation delegate that was there before the flows.
struct EarlierDelegate : ui::UINavigationControllerDelegate {
    // Counts the transitions that still reach this delegate while flows stand in front of it.
    int shows = 0;
    void navigationControllerDidShow(ui::UINavigationController&, const std::shared_ptr<ui::UIViewController>&,
                                     bool) override {
        ++shows;
    }
};

class JobDetailsCoordinatorTest : public jobdetailstest::JobDetailsEnvironmentTest {
protected:
    JobDetailsCoordinatorTest() {
        env().storeReviewManager = std::make_shared<kestrova::StoreReviewManager>();
        env().storeReviewManager->didPerform = [this](kestrova::StoreReviewManager::Action action) {
            // Other actions reported to the store review manager are ignored, so visits counts
            // finished looks at job details alone.
            if (action == kestrova::StoreReviewManager::Action::displayJobDetail) ++visits;
        };
        shelltest::signInDemoStudent(env(), platform, mainQueue);
        const auto feed = shelltest::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        if (!feed || feed->jobAds.size() < 2) throw std::runtime_error("the demo feed did not load");
        jobAds = feed->jobAds;
        nav->setViewControllers({screen("tabs")}, false);
        // Installed before any flow starts, so that a flow finds it and can put it back. The
        // navigation holds its delegate weakly; the fixture's member keeps this one alive.
        nav->delegate = earlier;
        showWindow();
    }

    static std::shared_ptr<ui::UIViewController> screen(const std::string& text) {
        return lumaform::HostingScreenController::make(views::Text(text));
    }
    std::shared_ptr<JobDetailsCoordinator> startFlow(const kestrova::JobAdModel& jobAd,
                                                     JobDetailsDisplayContext context = JobDetailsDisplayContext::feed) {
        auto flow = JobDetailsCoordinator::make(nav, JobDetailsData{jobAd, context}, saveManager);
        // Must be registered before start, because without a signed-in student the flow ends
        // inside start and the report would be lost. The weak pointer keeps the callback from
        // owning the parent.
        kestrova::Coordinator::whenFlowEnds(*flow, [weak = std::weak_ptr<FlowParent>(parent)](JobDetailsCoordinator& ended) {
            if (auto p = weak.lock()) p->jobDetailsCoordinatorDidFinish(ended);
        });
        flow->start();
        mainQueue.runUntilIdle();
        driver.settle();
        // The caller receives the owning pointer: dropping it is how a test lets go of the flow.
        return flow;
    }
    // Drains the main queue after the transition, so that work a flow queued on ending is done
    // before the checks.
    void back() {
        driver.back();
        mainQueue.runUntilIdle();
        driver.settle();
    }

    std::vector<kestrova::JobAdModel> jobAds;
    std::shared_ptr<kestrova::JobAdSaveManager> saveManager = std::make_shared<kestrova::JobAdSaveManager>();
    std::shared_ptr<FlowParent> parent = std::make_shared<FlowParent>();
    std::shared_ptr<EarlierDelegate> earlier = std::make_shared<EarlierDelegate>();
    int visits = 0;
};

}  // namespace

TEST_F(JobDetailsCoordinatorTest, ScreensAboveJobDetailsComeAndGoThenLeavingItEndsTheFlowOnce) {
    auto flow = startFlow(jobAds[0]);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->topViewController(), flow->jobDetailsController());

    nav->pushViewController(screen("company page"), true);
    back();
    EXPECT_FALSE(flow->hasEnded()) << "a screen pushed from job details and closed again";
    EXPECT_EQ(visits, 0);

    back();
    EXPECT_TRUE(flow->hasEnded());
    EXPECT_EQ(visits, 1) << "the visit is counted for the store review";
    EXPECT_EQ(parent->finished, std::vector<const kestrova::Coordinator*>{flow.get()});
    EXPECT_EQ(nav->delegate.lock(), earlier) << "the earlier navigation delegate is back";

    // Takes the stack from one screen to two and back to one, the same change that ended the flow,
    // to show that the ended flow no longer reacts.
    nav->pushViewController(screen("elsewhere"), true);
    back();
    EXPECT_EQ(visits, 1) << "an ended flow does not end again";
    EXPECT_EQ(parent->finished.size(), 1u);
}

TEST_F(JobDetailsCoordinatorTest, APopToTheRootFromBelowTheFlowsFirstScreenEndsIt) {
    nav->pushViewController(screen("parent screen"), false);
    auto flow = startFlow(jobAds[0]);
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    // The flow started at a depth of two, and this pop goes from three screens straight to one. An
    // end looked for only at a depth of exactly two would be missed.
    nav->popToRootViewController(true);
    driver.settle();
    EXPECT_TRUE(flow->hasEnded()) << "the stack went below the flow's starting depth";
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(parent->finished.size(), 1u);
}

TEST_F(JobDetailsCoordinatorTest, ASecondJobDetailsOnTopEndsFirstAndHandsTheStackBack) {
    auto first = startFlow(jobAds[0]);
    auto second = startFlow(jobAds[1]);
    ASSERT_EQ(nav->viewControllers().size(), 3u);

    back();
    EXPECT_TRUE(second->hasEnded());
    EXPECT_FALSE(first->hasEnded());
    // The second flow found the first as delegate when it started, so the first is what it
    // restores, not the delegate from before both.
    EXPECT_EQ(nav->delegate.lock(), first) << "the first flow hears the stack again";

    back();
    EXPECT_TRUE(first->hasEnded());
    EXPECT_EQ(visits, 2);
    EXPECT_EQ(parent->finished, (std::vector<const kestrova::Coordinator*>{second.get(), first.get()}));
    EXPECT_EQ(nav->delegate.lock(), earlier);
}

TEST_F(JobDetailsCoordinatorTest, APopToTheRootPastTwoJobDetailsEndsBothFlows) {
    auto first = startFlow(jobAds[0]);
    auto second = startFlow(jobAds[1]);
    // Read after both flows have started, so their own pushes do not enter the difference checked
    // at the end.
    const int shownBefore = earlier->shows;
    // One transition from three screens to one must end both flows, the upper one first. The
    // earlier delegate is to hear it once, not once for each flow that passes it on.
    nav->popToRootViewController(true);
    driver.settle();
    EXPECT_TRUE(second->hasEnded());
    EXPECT_TRUE(first->hasEnded());
    EXPECT_EQ(visits, 2);
    EXPECT_EQ(parent->finished, (std::vector<const kestrova::Coordinator*>{second.get(), first.get()}));
    EXPECT_EQ(nav->delegate.lock(), earlier);
    EXPECT_EQ(earlier->shows, shownBefore + 1) << "the transition reaches the delegate that was there first";
}

TEST_F(JobDetailsCoordinatorTest, WithoutASignedInStudentNothingIsPushedAndTheFlowEndsAtOnce) {
    // Sends the logged-out session directly, undoing the sign-in of the constructor before the
    // flow looks for a student.
    env().sessionManager->sessionSubject.send(
        kestrova::Session{kestrova::Session::State::loggedOut(), kestrova::Session::Event::logout});
    auto flow = startFlow(jobAds[0]);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(flow->hasEnded());
    // The parent is told even though the flow ends while it is still starting, so it can release a
    // flow that showed nothing.
    EXPECT_EQ(parent->finished, std::vector<const kestrova::Coordinator*>{flow.get()});
    EXPECT_EQ(visits, 0) << "no visit to count";
    EXPECT_EQ(nav->delegate.lock(), earlier);
}

TEST_F(JobDetailsCoordinatorTest, TheScreensAndCallbacksOfTheFlowDoNotKeepItAlive) {
    // Its parent alone owns a flow: neither the screens it pushed nor their callbacks into it may.
    const kestrova::JobAdModel* twoClicks = nullptr;
    // Takes the first ad with a two-click application. The pointer leads into jobAds, which must
    // stay unchanged while it is in use.
    for (const auto& ad : jobAds) {
        if (!twoClicks && ad.applyType == kestrova::JobAd::ApplyType::twoClicksApply) twoClicks = &ad;
    }
    ASSERT_NE(twoClicks, nullptr) << "the demo feed has a two-click offer";
    auto flow = startFlow(*twoClicks);
    driver.tap(driver.get("job_details_two_clicks_apply_button"));
    driver.settle();
    // The tabs, the job details and the apply screen.
    ASSERT_EQ(nav->viewControllers().size(), 3u) << "the apply screen, whose end calls back into the flow";

    const std::weak_ptr<JobDetailsCoordinator> weak = flow;
    // Drops the only strong reference the test has; FlowParent records ended flows by raw pointer
    // and so owns none.
    flow.reset();
    // Lets queued work run and release what it captured, so that only a lasting hold on the flow
    // would show below.
    mainQueue.runUntilIdle();
    EXPECT_TRUE(weak.expired()) << "a screen or a callback holds the flow";
    EXPECT_EQ(nav->viewControllers().size(), 3u) << "the screens stay with the navigation";
}
