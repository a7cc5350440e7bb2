// The save toggle of job details, used through the screen against the local platform.
#include "app/jobs/SaveButton.h"

#include <gtest/gtest.h>

#include "JobService/JobService.h"
#include "app/jobs/JobAdSaveManager.h"
#include "clients/Localization/Localization.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "tests/support/SignedInScreenFixture.h"
#include "tests/support/HeldAnswer.h"

using kestrova::JobAdSaveManager;
using kestrova::SaveJobButtonViewModel;
using Action = JobAdSaveManager::Action;
using Result = JobAdSaveManager::ActionResult;
using ScreenContext = kestrova::TrackingEvent::JobScreenContext;
using testsupport::HeldAnswer;

namespace {

const auto kJobAdContext = ScreenContext::of(ScreenContext::Case::jobAd);
constexpr const char* kSaveText = "accessibility_save_job_button";
constexpr const char* kUnsaveText = "accessibility_unsave_job_button";

// Signs in the demo student, loads ads from the local platform and shows one save toggle at a
// time. Members are set up before the constructor body runs, so the sign-in in profile has already
// happened when the feed is asked for. Tests watch or feed the manager's shared result stream and
// read the toggle from the screen.
class SaveButtonTest : public testsupport::SignedInScreenTest {
protected:
    SaveButtonTest() {
        const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        // Throws because ASSERT_* cannot leave a constructor. Two ads are needed: one to show, and
        // another whose results the toggle must ignore.
        if (!feed || feed->jobAds.size() < 2) throw std::runtime_error("the demo feed did not load");
        jobAds = feed->jobAds;
    }

    // An ad the platform does not know: every request about it fails.
    kestrova::JobAdModel unknownAd() const {
        // A copy of a real ad keeps the other fields as the feed sent them; isSaved is cleared so
        // that the first tap is a save.
        auto ad = jobAds[0];
        ad.id = *foundation::UUID::fromString("0B0B0B0B-0000-4000-8000-00000000DEAD");
        ad.isSaved = false;
        return ad;
    }
    void show(const kestrova::JobAdModel& job) {
        model = SaveJobButtonViewModel::make(job, manager);
        auto hosting = views::UIHostingController::make(views::Node(kestrova::SaveJobButton{model}));
        window->setRootViewController(hosting);
        window->makeKeyAndVisible();
        driver.settle();
    }
    // Looked up again on each call, so a check made after a tap or a result reads the current
    // screen and not an element kept from before.
    views::Element toggle() const { return driver.get("save_job_button"); }
    std::string spoken() const { return toggle().node.data().value; }
    std::string text(const char* key) const { return kestrova::AppEnvironment::current().localization->localize(key); }

    kestrova::UserProfile profile = signInAs(testsupport::kDemoEmail);
    std::shared_ptr<JobAdSaveManager> manager = std::make_shared<JobAdSaveManager>();
    std::vector<kestrova::JobAdModel> jobAds;
    std::shared_ptr<SaveJobButtonViewModel> model;
};

TEST_F(SaveButtonTest, AFailedSaveShowsSavedAtOnceThenRollsBack) {
    std::vector<Result> results;
    auto recording = manager->actionResult.sink([&](const Result& r) { results.push_back(r); });
    show(unknownAd());
    EXPECT_EQ(toggle().value(), "off");
    EXPECT_EQ(spoken(), text(kSaveText));

    // The server's refusal is held back, so the toggle's own redraw shows the optimistic result alone.
    HeldAnswer refusal(platform.server(), {.path = "/kestrova.mobile.v1/MobileService/SaveJobAd"});
    driver.toggle(toggle());
    EXPECT_EQ(toggle().value(), "on");
    EXPECT_TRUE(toggle().isEnabled()) << "the optimistic result enables the toggle again at once";
    EXPECT_EQ(spoken(), text(kUnsaveText));
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results[0].action, Action::save(kJobAdContext));
    EXPECT_TRUE(results[0].jobAd.isSaved) << "the manager gets the ad with its new state";

    ASSERT_TRUE(refusal.release());
    // Two results make the full run: the optimistic one sent on the tap, then the refusal.
    ASSERT_TRUE(mainQueue.runUntil([&] { return results.size() == 2; }, 30));
    driver.settle();
    EXPECT_EQ(results[1].kind, Result::Kind::failure);
    // Shown alone, the toggle has no details screen to tell the refusal: she is told where she is.
    const auto notice = std::dynamic_pointer_cast<ui::UIAlertController>(driver.topController());
    ASSERT_TRUE(notice) << "the refusal was told nowhere";
    driver.answerAlert(notice->actions().front()->title);
    EXPECT_EQ(toggle().value(), "off");
    EXPECT_TRUE(toggle().isEnabled());
    EXPECT_EQ(spoken(), text(kSaveText));
}

TEST_F(SaveButtonTest, ASaveRunsToItsEndWhenTheScreenClosesBeforeTheAnswer) {
    std::vector<Result> results;
    auto recording = manager->actionResult.sink([&](const Result& r) { results.push_back(r); });
    show(unknownAd());
    HeldAnswer refusal(platform.server(), {.path = "/kestrova.mobile.v1/MobileService/SaveJobAd"});
    driver.toggle(toggle());
    ASSERT_EQ(results.size(), 1u);

    // The screen goes while the request is on its way: every other screen still hears the refusal.
    window->setRootViewController(nullptr);
    std::weak_ptr<SaveJobButtonViewModel> closed = model;
    model.reset();
    // The window and the fixture have both let go, so expiry shows that the request on its way
    // does not keep the view model alive. The second result can then come only from the manager.
    ASSERT_TRUE(closed.expired());
    ASSERT_TRUE(refusal.release());
    ASSERT_TRUE(mainQueue.runUntil([&] { return results.size() == 2; }, 30));
    // The failure carries the ad as the optimistic result had it, with isSaved true, yet isSaved()
    // on the result is false: the outcome is read from the result, not from the ad's own flag.
    EXPECT_EQ(results[1], Result::failure(Action::save(kJobAdContext), results[0].jobAd));
    EXPECT_FALSE(results[1].isSaved());
}

TEST_F(SaveButtonTest, FollowsResultsForItsJobAdFromAnyScreenAndIgnoresOthers) {
    show(jobAds[0]);
    auto saved = jobAds[0];
    saved.isSaved = true;
    // Sent straight on the shared subject in place of another screen. Its context is feedbox and
    // not jobAd, so the toggle has to match on the ad alone.
    manager->actionResultSubject.send(Result::success(Action::save(ScreenContext::feedbox(true)), saved));
    driver.settle();
    EXPECT_EQ(toggle().value(), "on");
    EXPECT_EQ(spoken(), text(kUnsaveText));

    manager->actionResultSubject.send(Result::success(Action::dismiss(), jobAds[1]));
    driver.settle();
    EXPECT_EQ(toggle().value(), "on") << "another job ad's result leaves the toggle alone";

    // The ad inside still says isSaved true, but a failed save means not saved, so the toggle goes
    // off.
    manager->actionResultSubject.send(Result::failure(Action::save(ScreenContext::of(ScreenContext::Case::search)), saved));
    driver.settle();
    EXPECT_EQ(toggle().value(), "off");
}

TEST_F(SaveButtonTest, TheToggleIsEnabledAgainEvenWhenItsResultIsDroppedAsARepeat) {
    auto saved = jobAds[0];
    saved.isSaved = true;
    show(jobAds[0]);
    std::vector<Result> results;
    auto recording = manager->actionResult.sink([&](const Result& r) { results.push_back(r); });
    // The last result on the shared stream is exactly the one the tap will produce.
    manager->actionResultSubject.send(Result::success(Action::save(kJobAdContext), saved));
    // The result just sent has marked the job as saved. Setting the flag back makes the next tap a
    // save again, whose result equals the last one on the stream.
    model->job.isSaved = false;
    driver.settle();

    driver.toggle(toggle());
    // The one entry is the result the test sent itself. The toggle therefore cannot wait for the
    // stream to enable itself again.
    EXPECT_EQ(results.size(), 1u) << "the shared stream dropped the repeat";
    EXPECT_EQ(toggle().value(), "on");
    EXPECT_TRUE(toggle().isEnabled());
    EXPECT_EQ(spoken(), text(kUnsaveText));
    EXPECT_TRUE(mainQueue.runUntil([&] {
        return !platform.server().requests("/kestrova.mobile.v1/MobileService/SaveJobAd").empty();
    }, 30)) << "the request still goes out";
}

}  // namespace
