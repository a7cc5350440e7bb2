// The job details model against the live environment and the local platform: what each way of
// opening a job ad builds, the snackbar of saves, the applied state and the walkthrough.
#include <gtest/gtest.h>

#include "JobService/FeedRecords.h"
#include "JobService/JobService.h"
#include "app/apply/ApplyComponentViewModel.h"
#include "app/jobdetails/JobDescriptionViewModel.h"
#include "app/jobdetails/JobDetailCompanyViewModel.h"
#include "app/jobdetails/JobDetailsHeaderViewModel.h"
#include "app/jobdetails/JobDetailsViewModel.h"
#include "app/jobs/ApplicationData.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/jobs/SaveButton.h"
#include "app/ui/ActivityViewModel.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "platform/foundation/NotificationCenter.h"
#include "services/Services/Services.h"
#include "tests/app/jobdetails/JobDetailsTestSupport.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace {

using namespace kestrova;
using Snackbar = SnackbarViewModel;
using Action = JobAdSaveManager::Action;
using Key = KeyValueStorage::Key;

// An id that the local platform has no ad for, so that a save or unsave of it is answered with a
// failure.
const auto kUnknownAd = *foundation::UUID::fromString("0B0B0B0B-0000-4000-8000-00000000DEAD");
const auto kSearch = TrackingEvent::JobScreenContext::of(TrackingEvent::JobScreenContext::Case::search);

// Builds the models without a screen and reads their published values directly. Its save manager
// is shared by the models of a test, as it would be by several open screens, so an action sent
// through the manager can be seen from the model.
class JobDetailsViewModelTest : public testsupport::AppEnvironmentTest {
protected:
    // Runs after the member initialisers, so the student is already signed in when the feed is
    // asked for, and the events of signing in do not reach the recorder that is installed here.
    // Two ads are required because several tests need another job that the open screen must
    // ignore.
    JobDetailsViewModelTest() {
        env().analytics = tracking;
        env().date = [] { return jobdetailstest::referenceNow(); };
        const auto feed = shelltest::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        if (!feed || feed->jobAds.size() < 2) throw std::runtime_error("the demo feed did not load");
        ad = feed->jobAds[0];
        other = feed->jobAds[1];
    }

    std::shared_ptr<JobDetailsViewModel> standard(const JobAdModel& job) {
        return JobDetailsViewModel::make(job, manager, JobDetailsDisplayContext::feed);
    }
    std::size_t screenViews() const { return tracking->named("screen_viewed").size(); }
    // A public ad applied to on the employer's site: the one kind the walkthrough is for.
    JobAdModel external() const {
        auto job = ad;
        job.privateOffer = false;
        job.applyType = JobAd::ApplyType::external;
        return job;
    }

    std::shared_ptr<shelltest::TrackingRecorder> tracking = std::make_shared<shelltest::TrackingRecorder>();
    std::shared_ptr<JobAdSaveManager> manager = std::make_shared<JobAdSaveManager>();
    // Signing in happens in this initialiser and not in the constructor body, which relies on it
    // when it asks for the feed.
    UserProfile profile = shelltest::signInDemoStudent(env(), platform, mainQueue);
    // The mock records only stand in until the constructor body puts the first two ads of the feed
    // here.
    JobAdModel ad = JobAdModel::Mock::build();
    JobAdModel other = JobAdModel::Mock::build();
};

// The three ways of opening must agree on the context, title and description whatever the state of
// the ad. The company id is removed, so the context's owner is a company without an id, and the
// school id comes from the signed-in student's profile.
TEST_F(JobDetailsViewModelTest, EveryWayOfOpeningBuildsTheCommonBlocks) {
    auto job = ad;
    job.companyId.reset();
    job.privateOffer = true;
    for (const auto& model : {standard(job), JobDetailsViewModel::makeApplied(job, manager),
                              JobDetailsViewModel::makeArchived(job, manager)}) {
        ASSERT_TRUE(model);
        EXPECT_EQ(model->contentContext,
                  (ContentContext{ContentContext::Content::jobOffer(job.id), ContentContext::Owner::company(std::nullopt),
                                  profile.school.uuid, false}));
        EXPECT_EQ(model->headerViewModel->title, job.title);
        EXPECT_EQ(model->jobDescritpionSectionTitle, "Job description");
        EXPECT_EQ(model->descriptionViewModel->state->kind, JobDescriptionViewModel::State::Kind::description)
            << "the feed's record carries its description";
        EXPECT_FALSE(model->snackbarViewModel.get());
        EXPECT_FALSE(model->isWalkthroughVisible.get());
    }
    // The feed's record already has the description, so no way of opening may ask the platform for
    // the ad again.
    EXPECT_TRUE(platform.server().requests("/kestrova.mobile.v1/MobileService/GetJobAd").empty());
}

// An open ad can be saved and applied to, while an applied or archived one offers neither and has
// no publisher for apply taps. The company section does not depend on that: it follows the company
// id alone.
TEST_F(JobDetailsViewModelTest, OnlyAnOpenAdGetsTheSaveToggleAndApplyBlocks) {
    ASSERT_TRUE(ad.companyId);
    const auto open = standard(ad);
    ASSERT_TRUE(open->saveButtonViewModel);
    EXPECT_EQ(open->saveButtonViewModel->job, ad);
    EXPECT_EQ(open->saveButtonViewModel->jobAdSaveManager, manager);
    ASSERT_TRUE(open->topApplyComponentViewModel.get());
    ASSERT_TRUE(open->bottomApplyComponentViewModel.get());
    // The two apply blocks are separate objects, one for the top of the screen and one for the
    // bottom, so they must not share an instance.
    EXPECT_NE(open->topApplyComponentViewModel.get(), open->bottomApplyComponentViewModel.get());
    EXPECT_EQ(open->topApplyComponentViewModel.get()->displayContext, JobDetailsDisplayContext::feed);
    EXPECT_TRUE(open->applyClikedPublisher);
    EXPECT_TRUE(open->companySectionViewModel);

    for (const auto& closed : {JobDetailsViewModel::makeApplied(ad, manager), JobDetailsViewModel::makeArchived(ad, manager)}) {
        EXPECT_FALSE(closed->saveButtonViewModel);
        EXPECT_FALSE(closed->topApplyComponentViewModel.get());
        EXPECT_FALSE(closed->bottomApplyComponentViewModel.get());
        EXPECT_FALSE(closed->applyClikedPublisher);
        EXPECT_TRUE(closed->companySectionViewModel);
    }
    auto noCompany = ad;
    noCompany.companyId.reset();
    EXPECT_FALSE(standard(noCompany)->companySectionViewModel);
}

// The coordinator subscribes once and hears both buttons. Two taps give two equal requests, so
// neither button may be left unconnected and repeated requests may not be merged into one.
TEST_F(JobDetailsViewModelTest, BothApplyBlocksReachTheCoordinatorThroughOnePublisher) {
    auto twoClicks = ad;
    twoClicks.applyType = JobAd::ApplyType::twoClicksApply;
    const auto model = standard(twoClicks);
    std::vector<JobApplyType> requests;
    auto subscription = model->applyClikedPublisher->sink([&](const JobApplyType& r) { requests.push_back(r); });
    model->topApplyComponentViewModel.get()->didTapButton();
    model->bottomApplyComponentViewModel.get()->didTapButton();
    mainQueue.runUntilIdle();
    const auto expected = JobApplyType::twoClicksApply(ApplicationData::make(twoClicks));
    EXPECT_EQ(requests, (std::vector{expected, expected}));
}

TEST_F(JobDetailsViewModelTest, ShareContentAndBannersFollowTheWayOfOpening) {
    auto applied = ad;
    applied.stateUpdateTime = ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(1709251200));
    ASSERT_TRUE(ad.qzWebsiteOfferUrl);
    // Sharing needs the ad's website address. Taking it away removes the share content from an
    // open and an applied ad alike, whereas an archived ad goes without even when it has the
    // address.
    auto unshareable = ad;
    unshareable.qzWebsiteOfferUrl.reset();

    const auto open = standard(ad);
    ASSERT_TRUE(open->shareContent);
    EXPECT_FALSE(open->messageBanner.get());
    EXPECT_TRUE(JobDetailsViewModel::makeApplied(applied, manager)->shareContent);
    EXPECT_FALSE(JobDetailsViewModel::makeArchived(ad, manager)->shareContent) << "an archived ad is never shared";
    EXPECT_FALSE(standard(unshareable)->shareContent);
    EXPECT_FALSE(JobDetailsViewModel::makeApplied(unshareable, manager)->shareContent);

    EXPECT_EQ(JobDetailsViewModel::makeApplied(applied, manager)->messageBanner.get(),
              MessageBannerComponentViewModel::jobApplied(applied.stateUpdateTime->date()));
    EXPECT_EQ(JobDetailsViewModel::makeArchived(ad, manager)->messageBanner.get(), MessageBannerComponentViewModel::jobArchived());
}

// The feed's ad has no stateUpdateTime, so there is no date to word the banner with. The model is
// still built, without a banner, and leaves one warning that carries the job id.
TEST_F(JobDetailsViewModelTest, AnAppliedAdWithoutDateGetsNoBannerAndAWarningNamingTheJobOnly) {
    probe.logs->clear();
    const auto model = JobDetailsViewModel::makeApplied(ad, manager);
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->messageBanner.get());
    const auto warnings = probe.logs->entries(logging::Level::warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "applied job without application date");
    EXPECT_EQ(warnings[0].metadata.at("job id").description(), ad.id.uuidString());
    EXPECT_EQ(warnings[0].metadata.count("user id"), 0u);
    // The values are searched as well as the keys, so the student's id cannot get into the log
    // under another name.
    for (const auto& [key, value] : warnings[0].metadata) {
        EXPECT_EQ(value.description().find(profile.userId.uuidString()), std::string::npos) << key;
    }
}

// The snackbar is read straight after the action, with the main queue not run in between, so the
// confirmation cannot be waiting for the platform's answer. An action on another job goes through
// the same manager and must leave this model alone.
TEST_F(JobDetailsViewModelTest, SavesShowTheirSnackbarAtOnceAndOthersShowNothing) {
    const auto model = standard(ad);
    struct Step {
        const char* name;
        Action action;
        JobAdModel job;
        std::optional<Snackbar> expected;
    };
    const std::vector<Step> steps = {
        {"another job's save", Action::save(kSearch), other, std::nullopt},
        {"save", Action::save(kSearch), ad, Snackbar{Snackbar::SnackbarType::information, "Job saved"}},
        {"unsave", Action::unsave(kSearch), ad,
         Snackbar{Snackbar::SnackbarType::information, "Job removed from your saved jobs"}},
    };
    for (const auto& step : steps) {
        // Emptied before each step, so a snackbar left from the step before cannot pass for the
        // one expected now.
        model->snackbarViewModel = std::nullopt;
        auto request = manager->action(step.action, step.job);
        EXPECT_EQ(model->snackbarViewModel.get(), step.expected) << step.name << ": before any answer";
    }
    model->snackbarViewModel = std::nullopt;
    // A dismiss is sent straight into the result subject, which tests how the model handles such a
    // result without making a request.
    manager->actionResultSubject.send(JobAdSaveManager::ActionResult::success(Action::dismiss(), ad));
    EXPECT_FALSE(model->snackbarViewModel.get()) << "a dismiss shows nothing";
}

// The confirmation appears at once and is replaced when the platform's refusal arrives. Both
// directions are tried on the same model, so the unsave's confirmation must also replace the
// failure that the save left behind.
TEST_F(JobDetailsViewModelTest, ASaveThatFailsReplacesTheConfirmationWithTheFailure) {
    auto unknown = ad;
    unknown.id = kUnknownAd;
    const auto model = standard(unknown);
    struct Case {
        Action action;
        const char* confirmation;
        const char* failure;
    };
    for (const auto& c : {Case{Action::save(kSearch), "Job saved", "The job could not be saved. Please try again."},
                          Case{Action::unsave(kSearch), "Job removed from your saved jobs",
                               "The job could not be removed from your saved jobs. Please try again."}}) {
        auto request = manager->action(c.action, unknown);
        ASSERT_TRUE(model->snackbarViewModel.get());
        EXPECT_EQ(model->snackbarViewModel.get()->message, c.confirmation);
        // The snackbar may be empty or still hold the confirmation while the answer is on its way,
        // so the condition tests for presence before it compares the message.
        ASSERT_TRUE(mainQueue.runUntil(
            [&] { return model->snackbarViewModel.get() && model->snackbarViewModel.get()->message == c.failure; }, 60))
            << c.failure;
        EXPECT_EQ(model->snackbarViewModel.get()->type, Snackbar::SnackbarType::negativeInformation);
    }
}

// A save whose answer is lost on every try and whose read-backs do not find it yet may still be
// carried out: the screen keeps it saved, with no failure, and reads it again when it appears; a read
// that finds it settles it, one that does not is no refusal.
TEST_F(JobDetailsViewModelTest, ASaveWhoseOutcomeIsUnknownIsReadAgainWhenTheScreenAppears) {
    const std::string failure = "The job could not be saved. Please try again.";
    const std::string path = "/kestrova.mobile.v1/MobileService/SaveJobAd";
    // The fault cuts the connection this many times and the same number of requests is expected
    // below. The last try uses up the fault, so the later save made by hand gets through.
    const int tries = 4;
    for (const bool carriedOut : {true, false}) {
        SCOPED_TRACE(carriedOut ? "carried out after the read-back" : "never carried out");
        // Each round uses its own ad because the manager is shared and remembers an unknown
        // outcome by job id; the second round would otherwise begin with what the first one left.
        const auto& job = carriedOut ? ad : other;
        const auto model = standard(job);
        // Cleared before the save, so that the number of tries counted below belongs to this round
        // alone.
        platform.server().clearRequestLog();
        platform.server().injectFault({.path = path, .count = tries, .cutConnection = true});
        model->saveButtonViewModel->setIsSaved(true);
        ASSERT_TRUE(runThroughTries([&] { return !manager->hasActionOnItsWay(job.id); }));
        mainQueue.runUntilIdle();
        EXPECT_EQ(platform.server().requests(path).size(), static_cast<std::size_t>(tries)) << "sent on every try";
        ASSERT_TRUE(manager->hasUnknownOutcome(job.id));
        ASSERT_TRUE(model->snackbarViewModel.get());
        EXPECT_EQ(model->snackbarViewModel.get()->message, "Job saved");
        EXPECT_TRUE(model->saveButtonViewModel->isSaved());

        // Saving through the service goes past the manager, which therefore still holds the
        // outcome as unknown. It stands for a platform that carried out the save after its answer
        // was lost, which the manager can learn only by reading the ad again.
        if (carriedOut) {
            ASSERT_TRUE(shelltest::awaitOnMainQueue(env().services->jobs.saveJob(job.id), mainQueue));
        }
        // Taken before onAppear(), so that the wait can demand at least one read made after it.
        // Without this, the test could finish on the reads made while the save was being tried.
        const auto reads = platform.server().requests("/kestrova.mobile.v1/MobileService/GetJobAd").size();
        model->onAppear();
        // The read of the lost tries may still be out, asked before the platform acted: the read
        // that finds it carried out settles it all the same, once that older one lands too.
        ASSERT_TRUE(mainQueue.runUntil([&] {
            return !manager->isReadingAgain(job.id) &&
                   platform.server().requests("/kestrova.mobile.v1/MobileService/GetJobAd").size() > reads &&
                   (!carriedOut || !manager->hasUnknownOutcome(job.id));
        }, 30)) << "unknown still: " << manager->hasUnknownOutcome(job.id);
        mainQueue.runUntilIdle();
        // A read that does not find it may have come before the server acted: never a refusal; it
        // stays saved as she asked, its outcome unknown.
        EXPECT_EQ(manager->hasUnknownOutcome(job.id), !carriedOut);
        EXPECT_TRUE(model->saveButtonViewModel->isSaved());
        // Even if the ad is not found saved, the student is not told that the save failed, because
        // the request may still be carried out.
        EXPECT_NE(model->snackbarViewModel.get()->message, failure);
    }
}

// A model opened as standard listens for the application notification and compares its job_id with
// its own ad. Only an id of the UUID type counts, so the same id sent as text is ignored, as are
// another ad's id and a notification without one.
TEST_F(JobDetailsViewModelTest, AnApplicationToThisAdShowsTheAppliedBanner) {
    const auto model = standard(ad);
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post("kestrova.notifications.did.apply.job", nullptr, {{"job_id", other.id}});
    center.post("kestrova.notifications.did.apply.job", nullptr, {{"job_id", ad.id.uuidString()}});
    center.post("kestrova.notifications.did.apply.job");
    EXPECT_FALSE(model->messageBanner.get()) << "another ad, a text id or no id change nothing";

    EXPECT_TRUE(model->topApplyComponentViewModel.get());
    center.post("kestrova.notifications.did.apply.job", nullptr, {{"job_id", ad.id}});
    // The notification brings no date, so the banner takes the current one from the environment,
    // which this fixture fixes to referenceNow().
    EXPECT_EQ(model->messageBanner.get(), MessageBannerComponentViewModel::jobApplied(jobdetailstest::referenceNow()));
    EXPECT_FALSE(model->topApplyComponentViewModel.get());
    EXPECT_FALSE(model->bottomApplyComponentViewModel.get());
    EXPECT_TRUE(model->applyClikedPublisher) << "the coordinator's subscription stays";

    // An archived screen for the same ad keeps its expired banner, although the notification now
    // names exactly that ad.
    const auto archived = JobDetailsViewModel::makeArchived(ad, manager);
    center.post("kestrova.notifications.did.apply.job", nullptr, {{"job_id", ad.id}});
    EXPECT_EQ(archived->messageBanner.get(), MessageBannerComponentViewModel::jobArchived())
        << "only a standard screen follows applications";
}

// A private ad, or one applied to in two clicks, has no walkthrough to wait for, so each call of
// onAppear() records a screen view at once: two calls, two events.
TEST_F(JobDetailsViewModelTest, ScreensWithoutWalkthroughReportEachAppearanceAtOnce) {
    auto privateAd = external();
    privateAd.privateOffer = true;
    auto twoClicks = external();
    twoClicks.applyType = JobAd::ApplyType::twoClicksApply;
    for (const auto& job : {privateAd, twoClicks}) {
        tracking->clear();
        const auto model = standard(job);
        model->onAppear();
        model->onAppear();
        // One second is well past the 0.3 at which a walkthrough would show, so one that was
        // started by mistake would be visible by now.
        mainQueue.advance(1);
        EXPECT_FALSE(model->isWalkthroughVisible.get());
        const auto views = tracking->named("screen_viewed");
        ASSERT_EQ(views.size(), 2u);
        EXPECT_EQ(std::get<std::string>(views[0].data.at("screen_name")), "job_detail");
    }
}

// The walkthrough shows 0.3 seconds after the screen appears: not yet at 0.29, and there once the
// last 0.01 has passed. The screen view is held back until the walkthrough ends, so that the
// student is counted when the ad itself can be read.
TEST_F(JobDetailsViewModelTest, TheWalkthroughShowsAfterADelayAndItsEndReportsTheScreenOnce) {
    const auto model = standard(external());
    model->onAppear();
    mainQueue.advance(0.29);
    EXPECT_FALSE(model->isWalkthroughVisible.get());
    mainQueue.advance(0.01);
    EXPECT_TRUE(model->isWalkthroughVisible.get());
    EXPECT_EQ(screenViews(), 0u) << "no screen view while the walkthrough is on";

    // Appearing again while the walkthrough is on must not queue a second report; the count after
    // its end shows whether it did.
    model->onAppear();  // the student came back before finishing it
    mainQueue.advance(0.3);
    env().userDefaults->setBool(true, Key::swipeLikeExplaned);
    mainQueue.runUntilIdle();
    EXPECT_TRUE(model->isWalkthroughVisible.get()) << "another key changes nothing";

    // Storing this flag is what ends the walkthrough: the model watches the setting, hides the
    // walkthrough and sends the report that was held back.
    env().userDefaults->setBool(true, Key::jobDetailsWalkthroughDisplayed);
    mainQueue.runUntilIdle();
    EXPECT_FALSE(model->isWalkthroughVisible.get());
    EXPECT_EQ(screenViews(), 1u) << "one report, however often the screen appeared before";

    // The flag is stored by now, so this appearance skips both the walkthrough and its delay, and
    // the count rises to two without time being advanced.
    model->onAppear();
    EXPECT_FALSE(model->isWalkthroughVisible.get());
    EXPECT_EQ(screenViews(), 2u) << "once seen, each appearance reports at once";
}

// The context needs the student's school, so each of the three builders returns null once the
// session is logged out. The logged-out session is sent straight into the session subject, since
// the fixture has already signed a student in.
TEST_F(JobDetailsViewModelTest, NothingIsBuiltWithoutASignedInStudent) {
    env().sessionManager->sessionSubject.send(Session{Session::State::loggedOut(), Session::Event::logout});
    EXPECT_FALSE(standard(ad));
    EXPECT_FALSE(JobDetailsViewModel::makeApplied(ad, manager));
    EXPECT_FALSE(JobDetailsViewModel::makeArchived(ad, manager));
}

}  // namespace
