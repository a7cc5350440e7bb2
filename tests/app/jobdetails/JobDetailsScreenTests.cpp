/*
 * Drives the job details flow as a student sees it: a coordinator pushes the screen on a real
 * navigation stack, and the tests tap, scroll and read what is drawn. The fixture signs in and
 * loads the demo feed, and open() starts a flow for one ad above a plain root screen. Time and
 * answers move only when a test advances or runs the main queue, so a check usually needs the
 * queue run and the driver settled first. Saves reach the open screen through the save manager
 * that the fixture shares with each flow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "app/jobdetails/JobDetailsCoordinator.h"
#include "app/jobdetails/MessageBannerComponentViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/ui/SystemControllers.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"
#include "tests/app/jobdetails/JobDetailsEnvironmentTest.h"
#include "tests/support/HeldAnswer.h"

using kestrova::JobAdSaveManager;
using kestrova::JobDetailsCoordinator;
using kestrova::JobDetailsData;
using kestrova::JobDetailsDisplayContext;
using kestrova::MessageBannerComponentViewModel;
using kestrova::TrackingEvent;
using testsupport::HeldAnswer;

namespace {

// Adds a signed-in demo student, the feed's ads and a root screen to the shared environment. The
// stack therefore holds the root first, the details screen second and an apply screen third, which
// is where the sizes checked below come from.
class JobDetailsScreenTest : public jobdetailstest::JobDetailsEnvironmentTest {
protected:
    JobDetailsScreenTest() {
        shelltest::signInDemoStudent(env(), platform, mainQueue);
        const auto feed = shelltest::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        // Throwing here stops the test before front() is called on an empty feed, and names the
        // cause instead of failing later in an unrelated check.
        if (!feed || feed->jobAds.empty()) throw std::runtime_error("the demo feed did not load");
        jobAds = feed->jobAds;
        jobAd = std::make_unique<kestrova::JobAdModel>(feed->jobAds.front());
        nav->setViewControllers({lumaform::HostingScreenController::make(views::Text("tabs"))}, false);
        showWindow();
    }

    // Replaces any earlier flow with a new coordinator on the same stack and save manager, then
    // runs the queued work and redraws. On return the details screen is ready to be read. The flow
    // stays in a member so that a test can ask afterwards whether it has ended.
    void open(const kestrova::JobAdModel& ad, JobDetailsDisplayContext context) {
        flow = JobDetailsCoordinator::make(nav, JobDetailsData{ad, context}, saveManager);
        flow->start();
        mainQueue.runUntilIdle();
        driver.settle();
    }
    // Looks for the text anywhere in what the screen shows, so a match may be part of a longer
    // line.
    bool shows(const std::string& text) const { return driver.screenText().find(text) != std::string::npos; }

    // The first ad of the feed applied to in that way.
    kestrova::JobAdModel adApplied(kestrova::JobAd::ApplyType type) const {
        for (const auto& ad : jobAds) {
            if (ad.applyType == type) return ad;
        }
        // Failing loudly keeps a test from going on with an ad whose apply button is a different
        // one.
        throw std::runtime_error("no such ad in the demo feed");
    }

    std::vector<kestrova::JobAdModel> jobAds;
    std::unique_ptr<kestrova::JobAdModel> jobAd;
    std::shared_ptr<JobAdSaveManager> saveManager = std::make_shared<JobAdSaveManager>();
    std::shared_ptr<JobDetailsCoordinator> flow;
};

const auto kDetailsContext = TrackingEvent::JobScreenContext::feedbox(false);

}  // namespace

// The state is read from the ad record. An archived ad shows the expired banner and an applied ad
// shows its application date; when both hold, applied wins and the expired banner must not appear.
// An open ad shows neither.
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
        // The cases share one navigation stack, so the previous details screen has to go before
        // the next is opened; otherwise the screens would pile up.
        nav->popToRootViewController(false);
        open(c.ad, c.context);
        EXPECT_TRUE(shows(c.ad.title)) << driver.screenText();
        EXPECT_TRUE(driver.exists("job_details_offer_details_title"));
        // Both banner titles are looked for in each case, not just the expected one. A wrong or
        // additional banner therefore fails the test too, and a case without a banner requires
        // both to be absent.
        const std::string expired = MessageBannerComponentViewModel::jobArchived().title();
        const std::string appliedOn = MessageBannerComponentViewModel::jobApplied(applied.stateUpdateTime->date()).title();
        EXPECT_EQ(shows(expired), c.banner && c.banner->kind() == MessageBannerComponentViewModel::Kind::jobArchived);
        EXPECT_EQ(shows(appliedOn), c.banner && c.banner->kind() == MessageBannerComponentViewModel::Kind::jobApplied);
    }
}

// The save comes at 0 seconds and the unsave at 2. At 4.5 the first snackbar's time has run out,
// yet the second must still be there; at 6.1 its own four seconds, which end at 6, are over. A
// hide that did not check which snackbar it was meant for would clear the second one at 4.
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

// Two half-screen scrolls move the top button by its full height, so its bottom edge touches the
// top of the view and it does not yet count as gone. The third scroll takes it past the edge and
// brings up the bottom button; one scroll back returns to the touching position and hides it
// again.
TEST_F(JobDetailsScreenTest, TheFloatingApplyButtonShowsOnlyOnceTheTopOneIsWhollyAboveTheScrollView) {
    open(adApplied(kestrova::JobAd::ApplyType::twoClicksApply), JobDetailsDisplayContext::feed);
    ASSERT_TRUE(driver.exists("job_details_two_clicks_apply_button"));
    EXPECT_FALSE(driver.exists("job_details_bottom_apply_button"));
    // Each scroll moves half a screen; the top button's frame is a screen high.
    driver.scroll("down");
    driver.scroll("down");
    EXPECT_FALSE(driver.exists("job_details_bottom_apply_button")) << "its bottom edge is exactly at the top";
    driver.scroll("down");
    EXPECT_TRUE(driver.exists("job_details_bottom_apply_button"));
    driver.scroll("up");
    EXPECT_FALSE(driver.exists("job_details_bottom_apply_button"));
}

TEST_F(JobDetailsScreenTest, TheCompanyBlockComesWithTheCompanyIdAndTheEmployersPageOpensInTheBrowser) {
    auto ad = adApplied(kestrova::JobAd::ApplyType::external);
    ASSERT_TRUE(ad.companyId);
    open(ad, JobDetailsDisplayContext::search);
    // The company block arrives later than the rest of the screen, so the condition redraws on
    // each pass before it looks for the title.
    ASSERT_TRUE(mainQueue.runUntil([&] { driver.settle(); return shows("About the company"); }, 60)) << driver.screenText();

    // Kept to show that the browser is presented over the stack and not pushed onto it: after it
    // closes, the same controllers must be there in the same order and the flow must still be
    // running.
    const auto stack = nav->viewControllers();
    driver.tap(driver.get("job_details_company_apply_button"));
    ASSERT_TRUE(mainQueue.runUntil([&] { return nav->presentedViewController() != nullptr; }, 60));
    const auto browser = std::dynamic_pointer_cast<ui::SFSafariViewController>(nav->presentedViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->preferredBarTintColor, lumaform::uiColor(19));
    EXPECT_EQ(browser->preferredControlTintColor, lumaform::uiColor(0));
    driver.finishBrowser();
    driver.settle();
    EXPECT_EQ(nav->viewControllers(), stack) << "the stack is untouched";
    EXPECT_FALSE(flow->hasEnded());

    // The same ad without its company id has nothing to load the block from, so the title must
    // still be absent once the queue is idle.
    auto anonymous = ad;
    anonymous.companyId = std::nullopt;
    nav->popToRootViewController(false);
    open(anonymous, JobDetailsDisplayContext::search);
    mainQueue.runUntilIdle();
    driver.settle();
    EXPECT_FALSE(shows("About the company"));
}

// The apply screen has to be removed by identity and not by popping the top, because another
// screen may lie above it by the time the answer arrives. The stack goes from root, details,
// apply, preview to root, details, preview, congratulation.
TEST_F(JobDetailsScreenTest, AFinishedApplicationIsReplacedByTheCongratulationWhateverWasPushedAboveIt) {
    open(adApplied(kestrova::JobAd::ApplyType::twoClicksApply), JobDetailsDisplayContext::feed);
    const auto details = flow->jobDetailsController();
    driver.tap(driver.get("job_details_two_clicks_apply_button"));
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    const auto applyScreen = nav->topViewController();
    ASSERT_TRUE(mainQueue.runUntil([&] { driver.settle(); return driver.exists("job_application_apply_button_title") &&
                                                                  driver.get("job_application_apply_button_title").isEnabled(); }, 60))
        << driver.screenText();

    // The application is on its way when another screen comes on top of the apply screen: its answer
    // is held until then, so the tap's own redraw cannot take it in first.
    HeldAnswer application(platform.server(), {.path = "/kestrova.mobile.v2/MobileService/FastApply"});
    driver.tap(driver.get("job_application_apply_button_title"));
    const auto above = lumaform::HostingScreenController::make(views::Text("resume preview"));
    nav->pushViewController(above, false);
    ASSERT_TRUE(application.release());
    // The stack has four screens both before and after the answer, so its size alone would be true
    // at once. The change of the top screen is what shows that the congratulation has come.
    ASSERT_TRUE(mainQueue.runUntil([&] { return nav->viewControllers().size() == 4u && nav->topViewController() != above; }, 60));

    const auto stack = nav->viewControllers();
    EXPECT_EQ(stack[1], details);
    EXPECT_EQ(stack[2], above) << "only the apply screen went";
    EXPECT_NE(stack[3], applyScreen);
    driver.settle();
    ASSERT_TRUE(driver.exists("job_application_congratulation_close_button_title"));

    // Closing the congratulation uncovers the screen that was pushed meanwhile, and the flow goes
    // on because its details screen is still on the stack.
    driver.tap(driver.get("job_application_congratulation_close_button_title"));
    driver.settle();
    EXPECT_EQ(nav->topViewController(), above);
    EXPECT_FALSE(flow->hasEnded());
}

TEST_F(JobDetailsScreenTest, EachApplyTapPushesANewApplyScreenAndGoingBackKeepsTheFlow) {
    auto coverLetter = std::find_if(jobAds.begin(), jobAds.end(), [](const kestrova::JobAdModel& ad) {
        return ad.applyType == kestrova::JobAd::ApplyType::fastApply && ad.applyFormat == kestrova::JobAd::ApplyFormat::coverLetter;
    });
    // The iterator is dereferenced just below, so a feed without such an ad has to stop the test
    // here.
    ASSERT_NE(coverLetter, jobAds.end());
    // The route follows the ad's format alone: the same ad taking a message opens the message screen.
    auto text = *coverLetter;
    text.applyFormat = kestrova::JobAd::ApplyFormat::text;
    struct Case {
        kestrova::JobAdModel ad;
        const char* button;
        const char* onApplyScreen;
    };
    for (const auto& c : {Case{adApplied(kestrova::JobAd::ApplyType::twoClicksApply), "job_details_two_clicks_apply_button", "resume_button"},
                          Case{*coverLetter, "job_details_internal_apply_button", "cover_letter_button"},
                          Case{text, "job_details_internal_apply_button", "message_button"}}) {
        SCOPED_TRACE(c.button);
        nav->popToRootViewController(false);
        open(c.ad, JobDetailsDisplayContext::feed);
        // Empty in the first round, so the comparison only means something in the second. Holding
        // the old screen also keeps its memory in use, so a new screen cannot get the same address
        // and look like the old one.
        std::shared_ptr<ui::UIViewController> previous;
        for (int attempt = 0; attempt < 2; ++attempt) {
            driver.tap(driver.get(c.button));
            driver.settle();
            ASSERT_EQ(nav->viewControllers().size(), 3u);
            EXPECT_NE(nav->topViewController(), previous) << "a new apply screen each time";
            EXPECT_TRUE(driver.exists(c.onApplyScreen)) << driver.screenText();
            previous = nav->topViewController();
            driver.back();
            driver.settle();
            // Going back from the apply screen leaves the details screen in place and its flow
            // alive, which is what lets the second attempt tap the same button.
            EXPECT_FALSE(flow->hasEnded());
        }
    }
}
