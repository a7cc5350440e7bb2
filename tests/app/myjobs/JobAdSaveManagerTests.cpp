#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Analytics/ContentContext.h"
#include "JobService/FeedRecords.h"
#include "JobService/JobService.h"
#include "app/core/SessionIdentity.h"
#include "app/core/StoreReviewManager.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/jobs/JobAdSaveManager.h"
#include "models/DateHelpers/CalendarHelpers.h"
#include "platform/http/Request.h"
#include "monitoring/attribution/AttributionClient.h"
#include "tests/support/HeldAnswer.h"
#include "tests/support/SignedInScreenFixture.h"

using kestrova::JobAdSaveManager;
using kestrova::TrackingEvent;
using Action = JobAdSaveManager::Action;
using Result = JobAdSaveManager::ActionResult;
using Status = TrackingEvent::JobFeedbackStatus;
using Criterion = kestrova::JobAd::MatchedCriteria;

namespace {

const auto kSearchContext = TrackingEvent::JobScreenContext::of(TrackingEvent::JobScreenContext::Case::search);
const auto kUnknownAd = *foundation::UUID::fromString("0B0B0B0B-0000-4000-8000-00000000DEAD");

class JobAdSaveManagerTest : public testsupport::SignedInScreenTest {
protected:
    JobAdSaveManagerTest() {
        env().storeReviewManager = std::make_shared<kestrova::StoreReviewManager>();
        env().storeReviewManager->didPerform = [this](kestrova::StoreReviewManager::Action action) {
            if (action == kestrova::StoreReviewManager::Action::saveJob) ++reviewSaves;
        };
        env().attributionClient->trackEvent = [this](kestrova::AttributionClient::Event event) {
            attribution.push_back(event);
        };
        const auto feed = testsupport::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        if (!feed || feed->jobAds.size() < 2) throw std::runtime_error("the demo feed did not load");
        jobAds = feed->jobAds;
        subscription = manager->actionResult.sink([this](const Result& result) { results.push_back(result); });
    }

    kestrova::JobAdModel unknownAd() const {
        auto ad = jobAds[0];
        ad.id = kUnknownAd;
        return ad;
    }
    std::vector<TrackingEvent> tracked(const std::string& name) const { return tracking->named(name); }
    // Waits, on the virtual main queue, until `count` outcomes have been tracked.
    void awaitOutcomes(std::size_t count) {
        ASSERT_TRUE(mainQueue.runUntil([&] {
            return tracked("job_saved").size() + tracked("job_unsaved").size() + tracked("job_dismissed").size() >= count;
        }, 30));
        mainQueue.runUntilIdle();
    }

    std::shared_ptr<JobAdSaveManager> manager = std::make_shared<JobAdSaveManager>();
    kestrova::UserProfile profile = signInAs(testsupport::kDemoEmail);
    std::vector<kestrova::JobAdModel> jobAds;
    std::vector<Result> results;
    std::vector<kestrova::AttributionClient::Event> attribution;
    int reviewSaves = 0;
    reactive::AnyCancellable subscription;
};

}  // namespace

TEST_F(JobAdSaveManagerTest, ASaveIsAnnouncedAtOnceThenConfirmedByTheServer) {
    auto request = manager->action(Action::save(kSearchContext), jobAds[0]);
    ASSERT_EQ(results.size(), 1u) << "the optimistic success is sent before the call returns";
    EXPECT_EQ(results[0], Result::success(Action::save(kSearchContext), jobAds[0]));
    EXPECT_TRUE(results[0].isSaved());
    EXPECT_EQ(attribution, std::vector{kestrova::AttributionClient::Event::jobAdSaved});

    awaitOutcomes(1);
    const auto saved = tracked("job_saved");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(results.size(), 1u) << "no second result for a confirmed save";
    EXPECT_EQ(reviewSaves, 1);
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/SaveJobAd").size(), 1u);
}

TEST_F(JobAdSaveManagerTest, AFailedActionRollsBackToTheStateFromBeforeTracksOnceAndLogs) {
    struct Case {
        Action action;
        bool savedBefore;  // the ad as the caller passed it
        const char* event;
        const char* path;
        const char* log;
        bool optimistic;
    };
    // A failed dismiss gives back the state the ad had: a feed ad never saved does not turn saved.
    const std::vector<Case> cases = {
        {Action::save(kSearchContext), false, "job_saved", "SaveJobAd", "Fail to save jobAd", true},
        {Action::unsave(kSearchContext), true, "job_unsaved", "DismissJobAd", "Fail to unsave jobAd", false},
        {Action::dismiss(), false, "job_dismissed", "DismissJobAd", "Fail to delete jobAd", false},
        {Action::dismiss(), true, "job_dismissed", "DismissJobAd", "Fail to delete jobAd", false},
    };
    std::size_t outcomes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.event) + (c.savedBefore ? " of a saved ad" : " of an unsaved ad"));
        results.clear();
        auto ad = unknownAd();
        ad.isSaved = c.savedBefore;
        auto request = manager->action(c.action, ad);
        awaitOutcomes(++outcomes);
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0], Result::success(c.action, ad));
        EXPECT_EQ(results[1], Result::failure(c.action, ad));
        EXPECT_EQ(results[0].isSaved(), c.optimistic);
        EXPECT_EQ(results[1].isSaved(), c.savedBefore);
        EXPECT_EQ(probe.logs->messages().back(), c.log);
        EXPECT_FALSE(platform.server().requests(std::string("/kestrova.mobile.v1/MobileService/") + c.path).empty());
    }
    EXPECT_EQ(tracked("job_saved").size(), 1u);
    EXPECT_EQ(tracked("job_unsaved").size(), 1u);
    EXPECT_EQ(tracked("job_dismissed").size(), 2u);
    EXPECT_EQ(attribution.size(), 1u) << "only the save reports to attribution, before its request";
    EXPECT_EQ(reviewSaves, 0);
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/DismissJobAd").size(), 3u)
        << "unsave and dismiss send the same request";
}

TEST_F(JobAdSaveManagerTest, EqualResultsInARowAreDeliveredOnce) {
    auto first = manager->action(Action::save(kSearchContext), jobAds[0]);
    auto second = manager->action(Action::save(kSearchContext), jobAds[0]);
    auto other = manager->action(Action::save(kSearchContext), jobAds[1]);
    awaitOutcomes(3);
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(reviewSaves, 3) << "every confirmed save counts for the review prompt";
}

TEST_F(JobAdSaveManagerTest, ReleasingTheRequestKeepsTheOptimisticResultAndHearsNothingMore) {
    {
        auto released = manager->action(Action::save(kSearchContext), unknownAd());
    }
    auto kept = manager->action(Action::unsave(kSearchContext), jobAds[1]);
    awaitOutcomes(1);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].kind, Result::Kind::success);
    EXPECT_EQ(results[1], Result::success(Action::unsave(kSearchContext), jobAds[1]));
    EXPECT_TRUE(tracked("job_saved").empty());
    EXPECT_EQ(tracked("job_unsaved").size(), 1u);
}

TEST_F(JobAdSaveManagerTest, TheAnalyticsDescribeTheAdAndTheStudent) {
    auto ad = jobAds[0];
    ad.feedboxReco.reset();
    ad.companyId.reset();
    ad.privateOffer = true;
    ad.matchedCriteria = {Criterion::positionCategories, Criterion::languages, Criterion::locations, Criterion::unspecified};
    const auto published = ad.firstActivatedAt.date();
    env().date = [published] { return published.addingTimeInterval(48 * 3600 + 59 * 60); };

    const kestrova::ContentContext content{kestrova::ContentContext::Content::jobOffer(ad.id),
                                           kestrova::ContentContext::Owner::company(std::nullopt), profile.school.uuid,
                                           false};
    auto complete = profile;
    complete.searchCriteria.startAt = kestrova::ProtobufTimestamp(published);
    complete.searchCriteria.positionCategories = {{foundation::UUID(), "Design"}};
    complete.searchCriteria.contractTypes = {{"internship", "internship", "Internship"}};
    complete.searchCriteria.locations = {kestrova::GooglePlaceLocation{"place", std::nullopt, "FR", "Lyon", std::nullopt}};
    auto incomplete = complete;
    incomplete.searchCriteria.locations.clear();

    for (const auto& [student, matched] : std::vector<std::pair<kestrova::UserProfile, std::int64_t>>{{complete, 2}, {incomplete, 0}}) {
        env().sessionManager->sessionSubject.send(
            kestrova::Session{kestrova::Session::State::updated(student), kestrova::Session::Event::profileUpdated});
        tracking->clear();
        auto request = manager->action(Action::dismiss(), ad);
        awaitOutcomes(1);
        const TrackingEvent::JobFeedbackData feedback{ad.id, ad.companyName, true, matched};
        EXPECT_EQ(tracked("job_dismissed"),
                  std::vector{TrackingEvent::jobDismissed(Status::succeed, feedback, {}, content)});
    }

    // Published exactly 49 hours ago: no longer early.
    env().date = [published] { return published.addingTimeInterval(49 * 3600); };
    tracking->clear();
    auto request = manager->action(Action::unsave(kSearchContext), ad);
    awaitOutcomes(1);
    EXPECT_EQ(tracked("job_unsaved"),
              std::vector{TrackingEvent::jobUnsaved(Status::succeed, {ad.id, ad.companyName, false, 0}, kSearchContext)});
}

TEST_F(JobAdSaveManagerTest, WithoutASignedInProfileTheActionStillRunsWithoutTheStudentsFacts) {
    env().sessionManager->sessionSubject.send(
        kestrova::Session{kestrova::Session::State::loggedOut(), kestrova::Session::Event::logout});
    auto ad = jobAds[0];
    ad.matchedCriteria = {Criterion::locations};
    auto request = manager->action(Action::save(kSearchContext), ad);
    awaitOutcomes(1);
    ASSERT_EQ(results.size(), 1u);
    const auto saved = tracked("job_saved");
    ASSERT_EQ(saved.size(), 1u);
    const kestrova::ContentContext content{kestrova::ContentContext::Content::jobOffer(ad.id),
                                           kestrova::ContentContext::Owner::company(ad.companyId), std::nullopt,
                                           !ad.privateOffer};
    const auto reco = TrackingEvent::RecoData{ad.feedboxReco ? std::optional(ad.feedboxReco->hasFallback) : std::nullopt,
                                              ad.feedboxReco ? ad.feedboxReco->recoVersion : std::nullopt,
                                              ad.feedboxReco ? ad.feedboxReco->testGroup : std::nullopt};
    const bool early = kestrova::isLessThanTwoDaysOld(kestrova::gregorianParis(), ad.firstActivatedAt.date(), env().date());
    EXPECT_EQ(saved[0], TrackingEvent::jobSaved(Status::succeed, {ad.id, ad.companyName, early, 0}, kSearchContext,
                                                reco, content));
}

// Save, unsave, save on one ad while the first save's refusal is held: the screens hear where the
// ad's actions end, never a failure that later actions replaced, and lists hear one answer, the
// last action's.
TEST_F(JobAdSaveManagerTest, TheScreensHearWhereAnAdsActionsEndNotAFailureLaterActionsReplaced) {
    struct Case {
        const char* road;
        std::vector<Action> actions;
        bool unsaveRefused;
        bool failureShown;
        bool endsSaved;
    };
    const auto save = Action::save(kSearchContext);
    const auto unsave = Action::unsave(kSearchContext);
    const std::vector<Case> cases = {
        {"the save refused, then unsave and save", {save, unsave, save}, false, false, true},
        // The unsave's refusal is where the ad ends: unsaved, as the refused save left it.
        {"the save and the unsave refused", {save, unsave}, true, true, false},
    };
    std::vector<Result> answers;
    auto answered = manager->answered.sink([&](const Result& result) { answers.push_back(result); });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.road);
        results.clear();
        answers.clear();
        const auto& ad = jobAds[i];
        testsupport::HeldAnswer refusal(platform.server(), {.path = "/kestrova.mobile.v1/MobileService/SaveJobAd", .status = 500});
        if (c.unsaveRefused) platform.server().injectFault({.path = "/kestrova.mobile.v1/MobileService/DismissJobAd", .status = 500});
        for (const auto& action : c.actions) manager->perform(action, ad);
        ASSERT_TRUE(refusal.release());
        ASSERT_TRUE(mainQueue.runUntil([&] { return !manager->hasActionOnItsWay(ad.id); }, 30));
        mainQueue.runUntilIdle();

        const auto failures = std::count_if(results.begin(), results.end(),
                                            [](const Result& result) { return result.kind == Result::Kind::failure; });
        EXPECT_EQ(failures, c.failureShown ? 1 : 0);
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(results.back().isSaved(), c.endsSaved);
        EXPECT_EQ(manager->savedState(ad.id), c.endsSaved);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].action, c.actions.back());
        EXPECT_EQ(answers[0].isSaved(), c.endsSaved);
    }
}

// A save or unsave whose answer is lost on every try, and which the server does not hold when read
// back once its tries are over, may still be carried out: no failure is announced, the screens keep what she
// asked for, nothing is on its way, and the saved list keeps the server's row. A read when a screen
// of the ad appears settles it when it shows the action carried out; one that does not show it is
// no refusal: the outcome stays unknown.
TEST_F(JobAdSaveManagerTest, AnActionWhoseOutcomeIsUnknownStaysSoUntilAReadShowsIt) {
    struct Case {
        const char* road;
        bool unsave;
        bool serverActsLater;
        bool firstReadFails;  // the first read proves nothing: the outcome stays unknown
    };
    const std::vector<Case> cases = {
        {"a save the server carries out after the read-back", false, true, false},
        {"a save the server never carries out", false, false, false},
        {"an unsave the server carries out after the read-back", true, true, false},
        {"an unsave the server never carries out", true, false, false},
        {"a save whose first read again fails", false, true, true},
    };
    const std::string getJobAd = "/kestrova.mobile.v1/MobileService/GetJobAd";
    constexpr std::size_t kTries = 4, kReadsBack = 1;
    // What the registry tells her where she is, by its text's key.
    std::vector<std::string> notices;
    kestrova::WritesOnTheirWay::shared().setNoticeTeller([&](const std::string& notice) { notices.push_back(notice); });
    struct DefaultTeller {
        ~DefaultTeller() { kestrova::WritesOnTheirWay::shared().setNoticeTeller(nullptr); }
    } restored;
    std::vector<Result> answers;
    auto answered = manager->answered.sink([&](const Result& result) { answers.push_back(result); });
    ASSERT_GE(jobAds.size(), cases.size());
    auto& jobs = env().services->jobs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.road);
        auto ad = jobAds[i];
        ad.isSaved = c.unsave;
        if (c.unsave) {
            ASSERT_TRUE(testsupport::awaitOnMainQueue(jobs.saveJob(ad.id), mainQueue));
        }
        const auto action = c.unsave ? Action::unsave(kSearchContext) : Action::save(kSearchContext);
        const std::string path = c.unsave ? "/kestrova.mobile.v1/MobileService/DismissJobAd"
                                          : "/kestrova.mobile.v1/MobileService/SaveJobAd";
        // An earlier case's unknown ads are read again with it: those reads land before the log is
        // cleared, or they would count as this ad's.
        ASSERT_TRUE(mainQueue.runUntil(
            [&] { return std::none_of(jobAds.begin(), jobAds.end(), [&](const auto& a) { return manager->isReadingAgain(a.id); }); },
            30));
        mainQueue.runUntilIdle();
        results.clear();
        answers.clear();
        tracking->clear();
        platform.server().clearRequestLog();
        platform.server().injectFault({.path = path, .count = kTries, .cutConnection = true});

        manager->perform(action, ad);
        ASSERT_TRUE(runThroughTries([&] { return !manager->hasActionOnItsWay(ad.id); }));
        mainQueue.runUntilIdle();
        EXPECT_EQ(platform.server().requests(path).size(), kTries) << "the same action on every try";
        // Read back once its tries are over, never between them (a read then could show an earlier
        // try's state while this one is still to land). That read answered: she hears that it does
        // not show yet, never that it could not be checked.
        ASSERT_TRUE(mainQueue.runUntil([&] { return !notices.empty(); }, 30)) << "never read back";
        EXPECT_EQ(platform.server().requests(getJobAd).size(), kReadsBack) << "read back once its tries are over";
        EXPECT_TRUE(manager->hasUnknownOutcome(ad.id));
        EXPECT_EQ(notices, std::vector<std::string>{"job_actions_may_not_be_saved_after_read_message"});
        notices.clear();
        EXPECT_EQ(results, std::vector{Result::success(action, ad)}) << "no failure announced";
        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(manager->savedState(ad.id), !c.unsave) << "shown as she asked";
        EXPECT_EQ(manager->leftOutOfSavedList(ad.id), c.unsave) << "the saved list shows her change while it is unsettled";
        // Not answered for the registry: a logout waits for it, and a quit keeps it to read it back.
        const auto open = kestrova::WritesOnTheirWay::shared().unanswered(kestrova::currentSession());
        ASSERT_EQ(open.size(), 1u) << "its entry ended with the lost answer";
        EXPECT_TRUE(open[0].left);
        EXPECT_EQ(open[0].record, JobAdSaveManager::keptRecord(action, ad.id));
        EXPECT_TRUE(tracked(c.unsave ? "job_unsaved" : "job_saved").empty()) << "tracked once known";

        if (c.serverActsLater) {
            const auto late = c.unsave ? jobs.dismissJob(ad.id) : jobs.saveJob(ad.id);
            ASSERT_TRUE(testsupport::awaitOnMainQueue(late, mainQueue));
        }
        if (c.firstReadFails) {
            platform.server().injectFault({.path = getJobAd, .status = 500});
            manager->readAgainIfUnknown(ad.id);
            // The refused read's answer must have landed, or the next ask would find it still on its way.
            ASSERT_TRUE(mainQueue.runUntil([&] { return !manager->isReadingAgain(ad.id); }, 30));
            mainQueue.runUntilIdle();
            EXPECT_EQ(platform.server().requests(getJobAd).size(), kReadsBack + 1);
            EXPECT_TRUE(manager->hasUnknownOutcome(ad.id));
            EXPECT_EQ(results.size(), 1u);
        }
        manager->readAgainAllUnknown();
        manager->readAgainIfUnknown(ad.id);  // a read already on its way is not asked again
        ASSERT_TRUE(mainQueue.runUntil([&] { return !manager->isReadingAgain(ad.id); }, 30));
        mainQueue.runUntilIdle();
        EXPECT_EQ(platform.server().requests(path).size(), kTries + (c.serverActsLater ? 1u : 0u))
            << "a read sends nothing again: the only other is the late action the test plays";

        if (!c.serverActsLater) {
            EXPECT_GE(platform.server().requests(getJobAd).size(), kReadsBack + 1) << "read again when asked";
            // A read that does not show what she asked may have come before the server acted: no
            // refusal is told, the outcome stays unknown, and a quit keeps it.
            EXPECT_TRUE(manager->hasUnknownOutcome(ad.id));
            EXPECT_TRUE(answers.empty());
            EXPECT_EQ(results, std::vector{Result::success(action, ad)}) << "told as refused by a read";
            EXPECT_EQ(manager->savedState(ad.id), !c.unsave);
            const auto kept = kestrova::WritesOnTheirWay::shared().unanswered(kestrova::currentSession());
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_TRUE(tracked(c.unsave ? "job_unsaved" : "job_saved").empty());
            kestrova::WritesOnTheirWay::shared().dropped(kept[0].id);
            platform.server().clearFaults();
            continue;
        }
        EXPECT_GE(platform.server().requests(getJobAd).size(), kReadsBack + (c.firstReadFails ? 2u : 1u));
        const bool endsSaved = !c.unsave;
        EXPECT_FALSE(manager->hasUnknownOutcome(ad.id));
        EXPECT_EQ(manager->savedState(ad.id), endsSaved);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].kind, Result::Kind::success);
        EXPECT_EQ(answers[0].isSaved(), endsSaved);
        EXPECT_EQ(results.size(), 1u) << "the screens show it as she asked already";
        EXPECT_EQ(manager->leftOutOfSavedList(ad.id), c.unsave);
        EXPECT_TRUE(kestrova::WritesOnTheirWay::shared().unanswered(kestrova::currentSession()).empty()) << "the read settled it";
        const auto outcome = tracked(c.unsave ? "job_unsaved" : "job_saved");
        ASSERT_EQ(outcome.size(), 1u);
        const auto status = outcome[0].debugDescription();
        EXPECT_NE(status.find("succeed"), std::string::npos) << status;
        platform.server().clearFaults();
    }
}

// An action the last run's end kept comes back as one of this run: entered with its record until
// its answer, read back first when its answer was lost (and sent again only when the ad does not
// hold it), its outcome heard by the lists, its success not announced before it, and not tracked
// again (its analytics went with the run that made it).
// Her save, every try cut before the server acts, is made again at the end of its windows, twice,
// with no answer either: she is told it could not be made, and what the screens hear of the ad is
// the ad she saved (its title, its date), never one known by its id alone.
TEST_F(JobAdSaveManagerTest, AfterHerSaveCouldNotBeMadeTheScreensHearTheAdSheSaved) {
    const std::string path = "/kestrova.mobile.v1/MobileService/SaveJobAd";
    std::vector<std::string> notices;
    auto& writes = kestrova::WritesOnTheirWay::shared();
    writes.setNoticeTeller([&](const std::string& notice) { notices.push_back(notice); });
    struct DefaultTeller {
        ~DefaultTeller() { kestrova::WritesOnTheirWay::shared().setNoticeTeller(nullptr); }
    } restored;
    auto ad = jobAds[0];
    ad.isSaved = false;
    ASSERT_FALSE(ad.title.empty());
    platform.server().injectFault({.path = path, .count = 100, .cutConnection = true});
    manager->perform(Action::save(kSearchContext), ad);
    const std::string notMade = kestrova::WritesOnTheirWay::notMadeKey(kestrova::WriteKind::jobAction);
    const auto told = [&] { return std::find(notices.begin(), notices.end(), notMade) != notices.end(); };
    const auto thing = "jobAd:" + ad.id.uuidString();
    ASSERT_TRUE(runThroughTries([&] { return !writes.onItsWay(thing); }));
    // Each window's end: the ad is read, and her save made again, every try of it cut too.
    for (int window = 0; window < 3 && !told(); ++window) {
        const auto sent = platform.server().requests(path).size();
        mainQueue.advance(2 * http::kDefaultTimeoutInterval + 10);
        ASSERT_TRUE(runThroughTries([&] { return told() || (platform.server().requests(path).size() > sent && !writes.onItsWay(thing)); }));
    }
    platform.server().clearFaults();
    ASSERT_TRUE(told()) << "she is told it could not be made";
    EXPECT_EQ(platform.server().requests(path).size(), 12u) << "her save, then made again twice";
    ASSERT_FALSE(results.empty());
    const auto& last = results.back();
    EXPECT_EQ(last.kind, Result::Kind::failure);
    EXPECT_FALSE(last.isSaved());
    EXPECT_EQ(last.jobAd.title, ad.title) << "the card she saved, not a blank one";
    EXPECT_EQ(last.jobAd.companyName, ad.companyName);
    EXPECT_EQ(last.jobAd.firstActivatedAt, ad.firstActivatedAt);
    for (const auto& result : results) EXPECT_EQ(result.jobAd.title, ad.title) << "every result is of her card";
    const auto view = manager->view(ad.id);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->saved) << "the server's state stands";
    EXPECT_FALSE(view->onItsWay);
}

TEST_F(JobAdSaveManagerTest, ACarriedActionIsAWriteOfThisRunUntilItsAnswer) {
    struct Case {
        const char* road;
        bool unsave;
        bool answerLost;
        bool heldAlready;  // the server holds what it asks for before the launch
        int status;        // of its send, when sent
        std::size_t reads;
        std::size_t sends;
    };
    const std::vector<Case> cases = {
        {"a save whose answer was lost, found saved", false, true, true, 200, 1, 0},
        {"a save whose answer was lost, not found saved", false, true, false, 200, 1, 1},
        {"an unsave that never left", true, false, false, 200, 0, 1},
        {"a save that never left, refused", false, false, false, 500, 0, 1},
    };
    const std::string getJobAd = "/kestrova.mobile.v1/MobileService/GetJobAd";
    std::vector<Result> answers;
    auto answered = manager->answered.sink([&](const Result& result) { answers.push_back(result); });
    auto& jobs = env().services->jobs;
    auto& writes = kestrova::WritesOnTheirWay::shared();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.road);
        const auto& ad = jobAds[i];
        if (c.unsave != c.heldAlready) {
            ASSERT_TRUE(testsupport::awaitOnMainQueue(jobs.saveJob(ad.id), mainQueue));
        }
        const auto action = c.unsave ? Action::unsave(kSearchContext) : Action::save(kSearchContext);
        const std::string path = std::string("/kestrova.mobile.v1/MobileService/") + (c.unsave ? "DismissJobAd" : "SaveJobAd");
        results.clear();
        answers.clear();
        tracking->clear();
        platform.server().clearRequestLog();
        if (c.status != 200) platform.server().injectFault({.path = path, .status = c.status});

        const auto entry = manager->carry(JobAdSaveManager::keptRecord(action, ad.id), c.answerLost);
        ASSERT_TRUE(entry);
        const auto open = writes.unanswered(kestrova::currentSession());
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].id, *entry);
        EXPECT_EQ(open[0].record, JobAdSaveManager::keptRecord(action, ad.id));
        EXPECT_TRUE(results.empty()) << "its success is not announced before its answer";
        EXPECT_EQ(manager->savedState(ad.id), !c.unsave) << "shown as she made it";

        ASSERT_TRUE(mainQueue.runUntil([&] { return !manager->hasActionOnItsWay(ad.id); }, 30));
        mainQueue.runUntilIdle();
        EXPECT_EQ(platform.server().requests(getJobAd).size(), c.reads);
        EXPECT_EQ(platform.server().requests(path).size(), c.sends);
        EXPECT_TRUE(writes.unanswered(kestrova::currentSession()).empty()) << "answered for the registry";
        const bool refused = c.status != 200;
        ASSERT_EQ(answers.size(), 1u) << "the lists hear its outcome";
        EXPECT_EQ(answers[0].kind, refused ? Result::Kind::failure : Result::Kind::success);
        EXPECT_EQ(manager->savedState(ad.id), refused ? c.unsave : !c.unsave);
        // The feed and the cards follow its answer as they follow an action of this run: it sent
        // nothing when it left, no screen of this run having made it.
        ASSERT_EQ(results.size(), 1u) << "the screens never hear where the ad ended";
        EXPECT_EQ(results[0].kind, refused ? Result::Kind::failure : Result::Kind::success);
        EXPECT_EQ(manager->leftOutOfSavedList(ad.id), c.unsave && !refused);
        EXPECT_TRUE(tracked("job_saved").empty() && tracked("job_unsaved").empty());
        platform.server().clearFaults();
    }
    EXPECT_TRUE(attribution.empty());
    EXPECT_FALSE(manager->carry(kestrova::KeptRecord{kestrova::KeptRecord::Kind::languages, {{"list", "[]"}}}, false))
        << "a list is not the manager's";
}

// A screen reading the registry's state of an ad and one reading the save manager never disagree,
// whatever her actions met: each step's end is checked on both, My jobs' saves on their way and
// its rows left out included, and against where the ad should stand.
TEST_F(JobAdSaveManagerTest, TheRegistryAndTheManagerShowAnAdAlikeAtEveryStep) {
    enum class Fault { none, cutEveryTry, refused };
    struct Step {
        const char* road;
        bool save;
        Fault fault;
        bool saved;     // where the screens show the ad
        bool onItsWay;  // unsettled
    };
    const std::vector<Step> steps{
        {"a save answered", true, Fault::none, true, false},
        {"an unsave whose every try is cut", false, Fault::cutEveryTry, false, true},
        {"a save refused: her unsave, still unknown, stands", true, Fault::refused, false, true},
        {"a save answered: hers, while the unsave's tries may still land", true, Fault::none, true, true},
        {"an unsave refused: her save stands", false, Fault::refused, true, true},
    };
    auto& writes = kestrova::WritesOnTheirWay::shared();
    writes.setNoticeTeller([](const std::string&) {});
    struct DefaultTeller {
        ~DefaultTeller() { kestrova::WritesOnTheirWay::shared().setNoticeTeller(nullptr); }
    } restored;
    auto ad = jobAds[1];
    if (ad.isSaved) {
        ASSERT_TRUE(testsupport::awaitOnMainQueue(env().services->jobs.dismissJob(ad.id), mainQueue));
    }
    ad.isSaved = false;
    const auto thing = "jobAd:" + ad.id.uuidString();
    const auto agree = [&](bool saved, bool onItsWay) {
        const auto view = manager->view(ad.id);
        const auto state = writes.state<JobAdSaveManager::AdState>(thing);
        ASSERT_TRUE(view && state);
        EXPECT_EQ(view->saved, saved);
        EXPECT_EQ(view->onItsWay, onItsWay);
        EXPECT_EQ(state->saved, view->saved) << "the registry and the manager disagree";
        EXPECT_EQ(writes.view(thing).unsettled, view->onItsWay);
        EXPECT_EQ(manager->savedState(ad.id), view->saved);
        EXPECT_EQ(state->ad.title, ad.title) << "the card she acted on";
        const auto saves = manager->savesOnTheirWay();
        const bool listed = std::any_of(saves.begin(), saves.end(), [&](const auto& saved) { return saved.id == ad.id; });
        EXPECT_EQ(listed, view->saved && view->onItsWay) << "My jobs adds her save on its way, and only then";
        if (view->onItsWay) {
            EXPECT_EQ(manager->leftOutOfSavedList(ad.id), !view->saved) << "My jobs leaves her unsave out";
        }
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.road);
        const std::string path = std::string("/kestrova.mobile.v1/MobileService/") + (step.save ? "SaveJobAd" : "DismissJobAd");
        if (step.fault == Fault::cutEveryTry) platform.server().injectFault({.path = path, .count = 4, .cutConnection = true});
        if (step.fault == Fault::refused) platform.server().injectFault({.path = path, .status = 500});
        auto shown = ad;
        shown.isSaved = !step.save;
        manager->perform(step.save ? Action::save(kSearchContext) : Action::unsave(kSearchContext), shown);
        agree(step.save, true);
        ASSERT_TRUE(runThroughTries([&] { return !manager->hasActionOnItsWay(ad.id) && !writes.onItsWay(thing); }));
        mainQueue.runUntilIdle();
        platform.server().clearFaults();
        agree(step.saved, step.onItsWay);
    }
    // Past the window: her last change, read and held, is where both settle.
    mainQueue.advance(2 * http::kDefaultTimeoutInterval + 10);
    ASSERT_TRUE(runThroughTries([&] { return !writes.view(thing).unsettled; }));
    agree(true, false);
}
