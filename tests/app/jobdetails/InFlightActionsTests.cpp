// What the student sends from job details runs to its end, whatever the screens do meanwhile:
// applications left before their answer, two save taps before the first answer, a session that
// changes hands. And an ad whose record says applied opens applied, whichever list it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "app/jobdetails/JobDetailsCoordinator.h"
#include "app/jobdetails/MessageBannerComponentViewModel.h"
#include "app/jobs/ApplicationData.h"
#include "app/jobs/JobAdSaveManager.h"
#include "clients/Localization/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/ui/UIAlertController.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"
#include "tests/app/jobdetails/JobDetailsEnvironmentTest.h"
#include "tests/support/HeldAnswer.h"

using kestrova::JobAdSaveManager;
using kestrova::JobDetailsCoordinator;
using kestrova::JobDetailsData;
using kestrova::JobDetailsDisplayContext;
using kestrova::MessageBannerComponentViewModel;
using testsupport::HeldAnswer;

namespace {

// The tests hold, count and look up requests by these exact paths, so they must match the ones the
// services send.
constexpr const char* kApplyPath = "/kestrova.mobile.v2/MobileService/FastApply";
constexpr const char* kSavePath = "/kestrova.mobile.v1/MobileService/SaveJobAd";
constexpr const char* kDismissPath = "/kestrova.mobile.v1/MobileService/DismissJobAd";
constexpr const char* kSendButton = "job_application_apply_button_title";

// Each test gets a demo student signed in, a stock of feed ads to pick from, and one save manager
// that every flow opened by the test shares. Posted application outcomes gather in didApply, so a
// test can check what was announced as well as what the screen shows.
class InFlightActionsTest : public jobdetailstest::JobDetailsEnvironmentTest {
protected:
    // Failures here are thrown because gtest's ASSERT macros return from the function and cannot
    // be used in a constructor.
    InFlightActionsTest() {
        shelltest::signInDemoStudent(env(), platform, mainQueue);
        // The feed's first pages: they hold an ad of every kind of application.
        std::optional<std::string> token;
        // The first request carries no token and each later one carries the token of the page
        // before. The loop stops at a failed page, at a page without a next token, or after eight.
        // Ads already collected survive a later page's failure, so only an empty stock counts as
        // fatal.
        for (int page = 0; page < 8; ++page) {
            const auto feed = shelltest::awaitOnMainQueue(env().services->jobs.getFeed(token), mainQueue);
            if (!feed) break;
            jobAds.insert(jobAds.end(), feed->jobAds.begin(), feed->jobAds.end());
            if (!feed->nextPageToken) break;
            token = feed->nextPageToken;
        }
        if (jobAds.empty()) throw std::runtime_error("the demo feed did not load");
        // A plain root screen lies under the details, which gives open() something to pop to.
        nav->setViewControllers({lumaform::HostingScreenController::make(views::Text("tabs"))}, false);
        showWindow();
        applied = foundation::NotificationCenter::defaultCenter()
                      .publisher(kestrova::kDidApplyJobNotification)
                      .sink([this](const foundation::Notification& n) {
                          if (auto id = kestrova::appliedJobId(n)) didApply.push_back(*id);
                      });
    }

    // Shows an ad as if tapped in the list named by context. The stack goes back to its root and
    // the previous flow is replaced before the new one starts, so a test can call this repeatedly.
    // Only saveManager is handed on from one flow to the next.
    void open(const kestrova::JobAdModel& ad, JobDetailsDisplayContext context) {
        nav->popToRootViewController(false);
        flow = JobDetailsCoordinator::make(nav, JobDetailsData{ad, context}, saveManager);
        flow->start();
        mainQueue.runUntilIdle();
        driver.settle();
    }
    bool shows(const std::string& text) const { return driver.screenText().find(text) != std::string::npos; }
    // Returns a copy, which tests may alter without touching the stock. The search runs in feed
    // order, so the same predicate finds the same ad each time. A missing ad throws and ends the
    // test instead of letting it run on with nothing to open.
    kestrova::JobAdModel firstAd(const std::function<bool(const kestrova::JobAdModel&)>& matches) const {
        const auto found = std::find_if(jobAds.begin(), jobAds.end(), matches);
        if (found == jobAds.end()) throw std::runtime_error("no such ad in the demo feed");
        return *found;
    }
    // Looks only for the buttons' presence. A disabled button still counts as an offer, so this
    // stays true while an application is on its way and turns false once the button is gone.
    bool offersToApply() const {
        return driver.exists("job_details_two_clicks_apply_button") || driver.exists("job_details_internal_apply_button");
    }
    // On the apply screen, once its send button can be tapped.
    ::testing::AssertionResult sendButtonReady() {
        // Presence is checked before the button is fetched, because the wait may begin before it
        // is on screen.
        if (waitUntil([&] { return driver.exists(kSendButton) && driver.get(kSendButton).isEnabled(); }, 60)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the send button never came:\n" << driver.screenText();
    }
    // The server's record adds up over the whole test, so callers compare with a count taken
    // earlier.
    std::size_t applications() { return platform.server().requests(kApplyPath).size(); }
    // Throws when the list fails to load. An empty result would otherwise look the same as a job
    // that is not saved, and a check for absence would pass for the wrong reason.
    std::vector<foundation::UUID> savedIds() {
        const auto saved = shelltest::awaitOnMainQueue(env().services->jobs.listSavedJobs(std::nullopt), mainQueue);
        if (!saved) throw std::runtime_error("the saved jobs did not load");
        std::vector<foundation::UUID> ids;
        for (const auto& ad : saved->jobAds) ids.push_back(ad.id);
        return ids;
    }

    std::vector<kestrova::JobAdModel> jobAds;
    // Held by the fixture so that it outlives the flows: tests drop a flow and still ask the
    // manager about that flow's saves.
    std::shared_ptr<JobAdSaveManager> saveManager = std::make_shared<JobAdSaveManager>();
    std::shared_ptr<JobDetailsCoordinator> flow;
    std::vector<foundation::UUID> didApply;
    // Declared after didApply, so it is destroyed before the vector its sink writes to.
    reactive::AnyCancellable applied;
};

bool isTwoClicks(const kestrova::JobAdModel& ad) { return ad.applyType == kestrova::JobAd::ApplyType::twoClicksApply; }

}  // namespace

TEST_F(InFlightActionsTest, AnApplicationLeftBeforeItsAnswerIsSentOnceAndLeavesTheOfferApplied) {
    // The text format matters: this road's fillIn step needs the message button and its text
    // editor.
    const auto messageAd = firstAd([](const kestrova::JobAdModel& ad) {
        return ad.applyType == kestrova::JobAd::ApplyType::fastApply && ad.applyFormat == kestrova::JobAd::ApplyFormat::text;
    });
    // One way of applying, with what differs between them; the steps in the loop are the same for
    // both.
    struct Road {
        const char* name;
        kestrova::JobAdModel ad;
        const char* applyButton;
        std::function<void()> fillIn;  // what the student gives on the apply screen before sending
    };
    const Road roads[] = {
        {"two clicks", firstAd(isTwoClicks), "job_details_two_clicks_apply_button", [] {}},
        {"a message", messageAd, "job_details_internal_apply_button",
         [this] {
             driver.tap(driver.get("message_button"));
             driver.settle();
             driver.type(driver.findKind("TextEditor").front(), "Available from June.");
             driver.tap(driver.get("button_save_text"));
             driver.settle();
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        // The first road's application is still in the server's record when the second begins. If
        // the first goes from 0 to 1, the second starts at 1 and must end at 2.
        const auto sentBefore = applications();
        open(road.ad, JobDetailsDisplayContext::feed);
        driver.tap(driver.get(road.applyButton));
        driver.settle();
        road.fillIn();
        ASSERT_TRUE(sendButtonReady());

        // The hold is set before the tap, otherwise the answer could arrive before the student has
        // left the screen.
        HeldAnswer answer(platform.server(), {.path = kApplyPath});
        driver.tap(driver.get(kSendButton));
        // Going back only after this point means the request has already gone out, so what is
        // tested is leaving before the answer and not before the sending.
        ASSERT_TRUE(answer.waitUntilHeld());
        driver.back();
        driver.settle();
        ASSERT_EQ(nav->topViewController(), flow->jobDetailsController()) << "back on job details";
        // While it is on its way the button says so and cannot be tapped.
        EXPECT_FALSE(driver.get(road.applyButton).isEnabled());
        EXPECT_TRUE(shows("Application on its way")) << driver.screenText();
        // The driver refuses to tap a disabled button by throwing, so the exception is the
        // expected result here.
        EXPECT_THROW(driver.tap(driver.get(road.applyButton)), views::DriverError);
        driver.settle();
        EXPECT_EQ(nav->topViewController(), flow->jobDetailsController()) << "a tap while it is on its way does nothing";

        ASSERT_TRUE(answer.release());
        // The disabled button still counts as an offer, so this waits for the answer to remove it
        // altogether.
        ASSERT_TRUE(waitUntil([&] { return !offersToApply(); }, 60)) << driver.screenText();
        EXPECT_TRUE(shows(MessageBannerComponentViewModel::jobApplied(env().date()).title()));
        // Must be an ASSERT: calling back() on an empty vector in the next line would be undefined
        // behaviour.
        ASSERT_FALSE(didApply.empty()) << "the application's outcome was posted";
        // The last entry is compared because on the second road the vector still holds the first
        // road's id.
        EXPECT_EQ(didApply.back(), road.ad.id);
        EXPECT_EQ(nav->topViewController(), flow->jobDetailsController()) << "no congratulation for a screen left";

        // Opened again from the feed's record, which knows nothing of the application.
        open(road.ad, JobDetailsDisplayContext::feed);
        EXPECT_FALSE(offersToApply()) << driver.screenText();
        EXPECT_TRUE(shows(MessageBannerComponentViewModel::jobApplied(env().date()).title()));
        // Counted at the very end, so a second request caused by the refused tap or by opening the
        // ad again would show up too.
        EXPECT_EQ(applications(), sentBefore + 1) << "one application reached the server";
    }
}

TEST_F(InFlightActionsTest, AnApplicationAnsweredAfterTheSessionChangedHandsPostsNothing) {
    const auto ad = firstAd(isTwoClicks);
    open(ad, JobDetailsDisplayContext::feed);
    driver.tap(driver.get("job_details_two_clicks_apply_button"));
    driver.settle();
    ASSERT_TRUE(sendButtonReady());
    // The request leaves under the first student's session and is answered only after the second
    // has signed in.
    HeldAnswer answer(platform.server(), {.path = kApplyPath});
    driver.tap(driver.get(kSendButton));
    ASSERT_TRUE(answer.waitUntilHeld());

    // The apply screen stays up: only the session tells this answer from its sender's.
    signOut();
    signInAs("second@kestrova.test");
    ASSERT_TRUE(answer.release());
    // Finds the drop by the exact text of its log notice, so rewording that notice means changing
    // this string as well.
    const auto dropped = [&] {
        const auto notices = probe.logs->entries(logging::Level::notice);
        return std::any_of(notices.begin(), notices.end(), [](const auto& entry) {
            return entry.message == "Answer dropped: the session changed hands since its request was sent";
        });
    };
    // Waits for either outcome. An answer that is wrongly announced ends the wait at once and is
    // then reported by the expectations below, not as a bare timeout.
    ASSERT_TRUE(waitUntil([&] { return dropped() || !didApply.empty(); }, 60));
    // Work still queued is run first, so that a late announcement would reach didApply before it
    // is checked for being empty.
    mainQueue.runUntilIdle();
    driver.settle();

    EXPECT_TRUE(didApply.empty()) << "the first student's application is not announced to the second";
    EXPECT_TRUE(dropped());
    EXPECT_TRUE(driver.exists(kSendButton)) << "no congratulation: " << driver.screenText();
    // The same record is opened for the second student. open() first pops the apply screen that
    // was left standing.
    open(ad, JobDetailsDisplayContext::feed);
    EXPECT_TRUE(offersToApply()) << "nothing of it reaches the second student's screens";
}

TEST_F(InFlightActionsTest, AnOfferWhoseRecordSaysAppliedOpensAppliedFromEveryList) {
    auto ad = firstAd(isTwoClicks);
    ad.status = kestrova::Status::applied;
    // The expected banner title is built from this same moment, so the check ties the banner to
    // the record's own time.
    ad.stateUpdateTime = kestrova::ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(1709632800));
    const auto appliedOn = MessageBannerComponentViewModel::jobApplied(ad.stateUpdateTime->date()).title();
    auto undated = ad;
    undated.stateUpdateTime = std::nullopt;
    for (const auto context : {JobDetailsDisplayContext::saved, JobDetailsDisplayContext::search, JobDetailsDisplayContext::feed}) {
        SCOPED_TRACE(static_cast<int>(context));
        open(ad, context);
        EXPECT_TRUE(shows(ad.title));
        EXPECT_FALSE(offersToApply()) << driver.screenText();
        EXPECT_TRUE(shows(appliedOn));
        EXPECT_TRUE(driver.exists("save_job_button")) << "a saved offer can still be removed";

        // Without a time there is no dated title to compare, so only the missing offer is checked:
        // the status alone must decide it.
        open(undated, context);
        EXPECT_FALSE(offersToApply()) << "applied without a day is applied all the same";
    }
    // This copy keeps the time set above and changes only the status, which shows that a time by
    // itself does not make an offer applied.
    auto notApplied = ad;
    notApplied.status = kestrova::Status::saved;
    open(notApplied, JobDetailsDisplayContext::saved);
    EXPECT_TRUE(offersToApply()) << "a saved record not applied to offers to apply";
}

TEST_F(InFlightActionsTest, SaveThenUnsaveBeforeTheSaveIsAnsweredLeavesTheOfferUnsaved) {
    // The ad must start unsaved, so that the first tap on the button is a save and the second an
    // unsave.
    const auto ad = firstAd([](const kestrova::JobAdModel& a) { return !a.isSaved; });
    open(ad, JobDetailsDisplayContext::feed);
    HeldAnswer save(platform.server(), {.path = kSavePath});
    driver.tap(driver.get("save_job_button"));
    driver.settle();
    ASSERT_TRUE(save.waitUntilHeld());
    driver.tap(driver.get("save_job_button"));
    driver.settle();
    // The save's answer is still held here, so the screen has to follow the second tap without
    // waiting for the server.
    EXPECT_TRUE(shows(env().localization->localize("job_details_snackbar_unsave_message"))) << driver.screenText();

    ASSERT_TRUE(save.release());
    // The unsave is looked for only after the save is released, and exactly one is expected for
    // the two taps.
    ASSERT_TRUE(waitUntil([&] { return platform.server().requests(kDismissPath).size() == 1; }, 60));
    const auto requests = platform.server().requests();
    // Gives the end iterator when no request has the path. A missing save would then sit at
    // requests.size(), which is not less than the unsave's index, and the comparison below would
    // fail. With the save at index 4 and the unsave at 5 it passes.
    const auto firstOf = [&](const char* path) {
        return std::find_if(requests.begin(), requests.end(), [&](const auto& r) { return r.path == path; });
    };
    EXPECT_LT(firstOf(kSavePath) - requests.begin(), firstOf(kDismissPath) - requests.begin())
        << "the unsave reached the server after the save";
    // Asks the server anew, so the result does not rest on what the screen or the manager
    // believes.
    const auto saved = savedIds();
    EXPECT_EQ(std::count(saved.begin(), saved.end(), ad.id), 0) << "the server ends as the screen shows";
}

// A save refused after she left the offer's details is told where she is, once; while the details
// are up, their banner alone tells it.
TEST_F(InFlightActionsTest, ASaveRefusedAfterTheDetailsWereLeftIsToldWhereSheIs) {
    // The two cases differ only in whether she leaves, and told picks the branch taken after the
    // refusal.
    struct Case {
        const char* name;
        bool leaves;      // she goes back before the answer
        const char* told; // the notice where she is; none: the details' banner
    };
    const Case cases[] = {
        {"details left", true, "refused_job_save_message"},
        {"details up", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An offer of its own for each case: the manager remembers where the last one's ended.
        const auto ad = firstAd([&](const kestrova::JobAdModel& a) { return !a.isSaved && !saveManager->savedState(a.id); });
        open(ad, JobDetailsDisplayContext::feed);
        HeldAnswer refusal(platform.server(), {.path = kSavePath, .status = 500});
        driver.tap(driver.get("save_job_button"));
        driver.settle();
        ASSERT_TRUE(refusal.waitUntilHeld());
        if (c.leaves) {
            driver.back();
            // Her flow is over: nothing of the details lives on.
            flow.reset();
            driver.settle();
        }
        // The cast gives null when the top controller is not an alert, so null means that no
        // notice is up. It looks afresh on each call.
        const auto alert = [this] { return std::dynamic_pointer_cast<ui::UIAlertController>(driver.topController()); };
        ASSERT_TRUE(refusal.release());
        if (c.told) {
            ASSERT_TRUE(waitUntil([&] { return alert() != nullptr; }, 60)) << "not told:\n" << driver.screenText();
            EXPECT_EQ(alert()->message, env().localization->localize(c.told));
            // The notice has to be closed before the last check, otherwise it would be mistaken
            // for a second one.
            driver.answerAlert(alert()->actions().front()->title);
        } else {
            const auto failure = env().localization->localize("job_details_snackbar_save_failure_message");
            ASSERT_TRUE(waitUntil([&] { return shows(failure); }, 60)) << driver.screenText();
        }
        mainQueue.runUntilIdle();
        driver.settle();
        // With the details left, this catches a repeated notice. With the details up, no alert has
        // been answered, so it shows that the banner came without one.
        EXPECT_EQ(alert(), nullptr) << "told more than once";
    }
}

// Two saves, each refused after she left its offer's details: she is told once where she is, in
// one notice that speaks of both.
TEST_F(InFlightActionsTest, TwoSavesRefusedAfterTheirDetailsWereLeftAreToldInOneNotice) {
    // One hold covers both saves, so neither is refused until she has left both offers.
    HeldAnswer refusals(platform.server(), {.path = kSavePath, .count = 2, .status = 500});
    std::vector<foundation::UUID> saved;
    for (int i = 0; i < 2; ++i) {
        const auto ad = firstAd([&](const kestrova::JobAdModel& a) {
            // The list of ids picked so far keeps the second round off the first ad, whatever the
            // manager says about a save still waiting for its answer.
            return !a.isSaved && !saveManager->savedState(a.id) && std::find(saved.begin(), saved.end(), a.id) == saved.end();
        });
        saved.push_back(ad.id);
        open(ad, JobDetailsDisplayContext::feed);
        driver.tap(driver.get("save_job_button"));
        driver.settle();
        // Arrivals add up: the first round waits for one, the second for two. Each save has
        // therefore reached the server before its details are left.
        ASSERT_TRUE(platform.server().waitForArrivals(kSavePath, static_cast<std::size_t>(i + 1), std::chrono::seconds(30)));
        driver.back();
        flow.reset();
        driver.settle();
    }
    const auto alert = [this] { return std::dynamic_pointer_cast<ui::UIAlertController>(driver.topController()); };
    ASSERT_TRUE(refusals.release());
    ASSERT_TRUE(platform.server().waitForAnswers(kSavePath, 2, std::chrono::seconds(30)));
    // A notice could already be up after the first refusal alone. Waiting until neither save is on
    // its way means the message is read once both refusals are in.
    ASSERT_TRUE(waitUntil([&] { return alert() != nullptr && !saveManager->hasActionOnItsWay(saved[0]) &&
                                       !saveManager->hasActionOnItsWay(saved[1]); }, 60))
        << "not told:\n" << driver.screenText();
    mainQueue.runUntilIdle();
    driver.settle();
    EXPECT_EQ(alert()->message, env().localization->localize("refused_job_save_several_message"));
    driver.answerAlert(alert()->actions().front()->title);
    mainQueue.runUntilIdle();
    driver.settle();
    // Checked after the first notice is answered and the queue has run, so a separate notice for
    // the other save would be seen here.
    EXPECT_EQ(alert(), nullptr) << "told more than once";
}
