// The job ad card of the feed, search and saved lists, against the local platform.
#include "app/jobs/JobAdCardView.h"
#include "app/jobs/JobAdCardViewModel.h"

#include <gtest/gtest.h>

#include "JobService/JobService.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/jobs/SaveButton.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/AsyncImage.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"
#include "tests/support/HeldAnswer.h"

using kestrova::JobAdCardViewModel;
using kestrova::JobAdSaveManager;
using kestrova::SwipeDirection;
using Action = JobAdSaveManager::Action;
using Result = JobAdSaveManager::ActionResult;
using ScreenContext = kestrova::TrackingEvent::JobScreenContext;
using Display = JobAdCardViewModel::DisplayContext;
using testsupport::HeldAnswer;

namespace {

constexpr const char* kSavePath = "/kestrova.mobile.v1/MobileService/SaveJobAd";
constexpr const char* kDismissPath = "/kestrova.mobile.v1/MobileService/DismissJobAd";

class JobAdCardTest : public testsupport::AppEnvironmentTest {
protected:
    JobAdCardTest() {
        // Logos are never fetched from outside: every load fails and the placeholder stays.
        views::setImageLoader([](const std::string&, std::function<void(views::ImageLoadResult)> completion) {
            completion({false, "", 0, "offline"});
            return std::shared_ptr<void>();
        });
        env().analytics = tracking;
        env().attributionClient->trackEvent = [this](kestrova::AttributionClient::Event event) {
            if (event == kestrova::AttributionClient::Event::jobAdClicked) log.push_back("attribution");
        };
        const auto feed = shelltest::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        if (!feed || feed->jobAds.size() < 2) throw std::runtime_error("the demo feed did not load");
        jobAds = feed->jobAds;
        recording = manager->actionResult.sink([this](const Result& r) { results.push_back(r); });
    }

    ~JobAdCardTest() override { views::setImageLoader(nullptr); }

    std::shared_ptr<JobAdCardViewModel> card(const kestrova::JobAdModel& ad, Display display = Display::feed(false)) {
        return JobAdCardViewModel::make(ad, details, manager, display);
    }
    void signOut() {
        env().sessionManager->sessionSubject.send(
            kestrova::Session{kestrova::Session::State::loggedOut(), kestrova::Session::Event::logout});
    }
    bool logged(const std::string& message) const {
        for (const auto& entry : probe.logs->entries(logging::Level::notice))
            if (entry.message == message) return true;
        return false;
    }
    // Whether the student's saved list holds the ad, as the server says.
    bool serverListsSaved(const foundation::UUID& id) {
        const auto saved = shelltest::awaitOnMainQueue(env().services->jobs.listSavedJobs(std::nullopt), mainQueue);
        if (!saved) throw std::runtime_error("the saved list did not load");
        for (const auto& ad : saved->jobAds)
            if (ad.id == id) return true;
        return false;
    }
    kestrova::JobAdModel unknownAd() const {
        auto ad = jobAds[0];
        ad.id = *foundation::UUID::fromString("0B0B0B0B-0000-4000-8000-00000000DEAD");
        return ad;
    }
    void show(const std::shared_ptr<JobAdCardViewModel>& model) {
        window->setRootViewController(views::UIHostingController::make(views::Node(kestrova::JobAdCardView{model})));
        window->makeKeyAndVisible();
        driver.settle();
    }
    views::Element toggle() const { return driver.get("jobad_card_view_save_button"); }
    bool serverHeard(const char* path, std::size_t count = 1) {
        return mainQueue.runUntil([&] { return platform.server().requests(path).size() >= count; }, 30);
    }
    // The outcome of every request has been handled (tracked) on the main queue.
    bool outcomesTracked(std::size_t count) {
        return mainQueue.runUntil([&] {
            return tracking->named("job_saved").size() + tracking->named("job_unsaved").size() +
                       tracking->named("job_dismissed").size() >=
                   count;
        }, 30);
    }

    std::shared_ptr<shelltest::TrackingRecorder> tracking = std::make_shared<shelltest::TrackingRecorder>();
    kestrova::UserProfile profile = shelltest::signInDemoStudent(env(), platform, mainQueue);
    std::shared_ptr<JobAdSaveManager> manager = std::make_shared<JobAdSaveManager>();
    JobAdCardViewModel::DetailsSubject details;
    std::vector<kestrova::JobAdModel> jobAds;
    std::vector<Result> results;
    std::vector<std::string> log;
    reactive::AnyCancellable recording;
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    views::Driver driver{window};
};

TEST_F(JobAdCardTest, ATogglePausesHalfASecondOnFeedCardsThenFollowsTheManager) {
    auto model = card(unknownAd());
    show(model);
    // The server's refusal is held back, so the clock's steps below see the optimistic result alone.
    HeldAnswer refusal(platform.server(), {.path = kSavePath});
    driver.toggle(toggle());
    EXPECT_EQ(toggle().value(), "on") << "shown saved at once";
    EXPECT_FALSE(toggle().isEnabled());
    driver.advance(0.49);
    EXPECT_TRUE(results.empty());
    driver.advance(0.01);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].action, Action::save(ScreenContext::feedbox(false)));
    EXPECT_TRUE(results[0].jobAd.isSaved);
    EXPECT_TRUE(toggle().isEnabled()) << "the optimistic success enables the toggle";
    EXPECT_EQ(toggle().value(), "on");

    ASSERT_TRUE(refusal.release());
    ASSERT_TRUE(mainQueue.runUntil([&] { return results.size() == 2; }, 30));
    driver.settle();
    EXPECT_EQ(results[1].kind, Result::Kind::failure);
    // Shown alone, the card has no screen of the feed to tell the refusal: she is told where she is.
    const auto notice = std::dynamic_pointer_cast<ui::UIAlertController>(driver.topController());
    ASSERT_TRUE(notice) << "the refusal was told nowhere";
    driver.answerAlert(notice->actions().front()->title);
    EXPECT_EQ(toggle().value(), "off") << "the server refused: shown unsaved again";
    EXPECT_TRUE(toggle().isEnabled());
}

TEST_F(JobAdCardTest, SearchCardsAskAtOnceAndEachListNamesItsScreen) {
    const std::vector<std::pair<Display, ScreenContext>> cases = {
        {Display::search(), ScreenContext::of(ScreenContext::Case::search)},
        {Display::saved(), ScreenContext::of(ScreenContext::Case::saved)},
        {Display::feed(true), ScreenContext::feedbox(false)},
    };
    for (const auto& [display, screen] : cases) {
        results.clear();
        auto model = card(jobAds[1], display);
        model->setIsSaved(true);
        mainQueue.advance(0);
        EXPECT_EQ(results.size(), display == Display::search() ? 1u : 0u) << screen.text();
        mainQueue.advance(0.5);
        ASSERT_EQ(results.size(), 1u) << screen.text();
        EXPECT_EQ(results[0].action, Action::save(screen));
        EXPECT_EQ(model->jobContext.screenContext, screen);
    }
}

TEST_F(JobAdCardTest, EveryCardOfTheJobAdFollowsResultsFromAnyScreen) {
    auto first = card(jobAds[0]);
    auto second = card(jobAds[0], Display::saved());
    auto other = card(jobAds[1]);
    first->isToggleDisabled.set(true);
    auto saved = jobAds[0];
    saved.isSaved = true;
    manager->actionResultSubject.send(Result::success(Action::save(ScreenContext::of(ScreenContext::Case::jobAd)), saved));
    EXPECT_TRUE(first->isSaved());
    EXPECT_TRUE(second->isSaved());
    EXPECT_FALSE(first->isToggleDisabled.get());
    EXPECT_FALSE(other->isSaved()) << "a result for another job ad leaves the card alone";
    EXPECT_TRUE(*first == *second) << "two cards of one job ad are equal";
    EXPECT_FALSE(*first == *other);
}

TEST_F(JobAdCardTest, SwipesSaveOrDismissWithoutTouchingTheToggle) {
    auto model = card(jobAds[0]);
    model->isToggleDisabled.set(true);
    model->didSwipe(SwipeDirection::right);
    model->didSwipe(SwipeDirection::left);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].action, Action::save(ScreenContext::feedbox(true)));
    EXPECT_EQ(results[1].action, Action::dismiss());
    EXPECT_FALSE(model->isSaved()) << "the dismiss's optimistic result";
    EXPECT_FALSE(model->isToggleDisabled.get()) << "only through the results";
    EXPECT_TRUE(serverHeard(kSavePath));
    EXPECT_TRUE(serverHeard(kDismissPath));
}

TEST_F(JobAdCardTest, ATapOpensTheJobAdBeforeTrackingTheClick) {
    auto model = card(jobAds[0]);
    show(model);
    auto opened = details.sink([&](const kestrova::JobAdModel& ad) {
        log.push_back("details " + ad.title);
        EXPECT_TRUE(tracking->named("job_clicked").empty());
    });
    driver.tap(driver.get("jobad_card_view_action_button"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "details " + jobAds[0].title);
    EXPECT_EQ(log[1], "attribution");
    EXPECT_EQ(tracking->named("job_clicked"),
              std::vector{kestrova::TrackingEvent::jobClicked(model->reco, model->context, model->jobContext)});
    EXPECT_EQ(model->context.schoolId, profile.school.uuid);
}

TEST_F(JobAdCardTest, APlaceholderNeverReachesTheSharedManager) {
    auto first = JobAdCardViewModel::placeholder();
    auto second = JobAdCardViewModel::placeholder();
    EXPECT_NE(first->id(), second->id()) << "each placeholder has a random id";
    EXPECT_EQ(first->displayContext, Display::search());
    first->didSwipe(SwipeDirection::right);
    first->setIsSaved(true);
    mainQueue.advance(0.5);
    EXPECT_TRUE(results.empty());
    EXPECT_NE(first->jobadSaveManager, manager);
}

// A list that drops a card's row on the success of the action that card asked for, as the feed
// does for a swipe and the saved list for an unsave.
class RowReleasingList {
public:
    RowReleasingList(std::shared_ptr<JobAdSaveManager> manager, std::shared_ptr<JobAdCardViewModel> row)
        : row_(std::move(row)) {
        subscription_ = manager->actionResult.sink([this](const Result& result) {
            if (row_ && result.kind == Result::Kind::success && result.jobAd.id == row_->id()) row_.reset();
        });
    }
    bool holdsRow() const { return row_ != nullptr; }
    const std::shared_ptr<JobAdCardViewModel>& row() const { return row_; }

private:
    std::shared_ptr<JobAdCardViewModel> row_;
    reactive::AnyCancellable subscription_;
};

TEST_F(JobAdCardTest, AnActionThatRemovesItsOwnRowStillReachesTheServer) {
    {
        RowReleasingList feed(manager, card(jobAds[0]));
        feed.row()->didSwipe(SwipeDirection::left);
        EXPECT_FALSE(feed.holdsRow());
    }
    EXPECT_TRUE(serverHeard(kDismissPath));

    auto saved = jobAds[1];
    saved.isSaved = true;
    RowReleasingList savedList(manager, card(saved, Display::saved()));
    savedList.row()->setIsSaved(false);
    mainQueue.advance(0.5);
    EXPECT_FALSE(savedList.holdsRow());
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.back().action, Action::unsave(ScreenContext::of(ScreenContext::Case::saved)));
    EXPECT_TRUE(serverHeard(kDismissPath, 2));
    EXPECT_TRUE(outcomesTracked(2)) << "both requests ran to their outcome";
}

TEST_F(JobAdCardTest, AToggledSaveWaitingOutItsDelayIsSentWhenTheCardGoes) {
    auto model = card(jobAds[0]);
    model->setIsSaved(true);
    mainQueue.advance(0.2);
    model.reset();
    mainQueue.advance(0);
    ASSERT_EQ(results.size(), 1u) << "sent at once, not dropped";
    EXPECT_EQ(results[0], Result::success(Action::save(ScreenContext::feedbox(false)), [&] {
                  auto ad = jobAds[0];
                  ad.isSaved = true;
                  return ad;
              }()));
    EXPECT_TRUE(serverHeard(kSavePath));
    mainQueue.advance(0.5);
    EXPECT_EQ(results.size(), 1u) << "and only once";
}

TEST_F(JobAdCardTest, ACardBuiltWithoutAProfileUsesAnEmptyOne) {
    auto fresh = jobAds[0];
    fresh.firstActivatedAt = kestrova::ProtobufTimestamp(env().date());
    fresh.matchedCriteria = {kestrova::JobAd::MatchedCriteria::locations};
    env().sessionManager->sessionSubject.send(
        kestrova::Session{kestrova::Session::State::loggedOut(), kestrova::Session::Event::logout});
    auto model = card(fresh);
    EXPECT_EQ(model->jobAdData, (kestrova::JobAdData{false, 0}));
    EXPECT_FALSE(model->jobContext.isEarlyApplicant);
    EXPECT_FALSE(model->context.schoolId);
    EXPECT_FALSE(model->jobViewModel.matchingCriteria);
}

TEST_F(JobAdCardTest, TheToggleIsEnabledAgainWhenItsResultIsDroppedAsARepeat) {
    auto saved = jobAds[0];
    saved.isSaved = true;
    auto model = card(jobAds[0], Display::search());
    manager->actionResultSubject.send(Result::success(Action::save(ScreenContext::of(ScreenContext::Case::search)), saved));
    model->jobAd.isSaved = false;
    results.clear();
    model->setIsSaved(true);
    mainQueue.advance(0);
    EXPECT_TRUE(results.empty()) << "the shared stream dropped the repeat";
    EXPECT_FALSE(model->isToggleDisabled.get());
    EXPECT_TRUE(model->isSaved());
    EXPECT_TRUE(serverHeard(kSavePath));
}

// The action is made at the tap or the swipe; the screen lets it go later (the toggle's delay, a
// card that goes away, the swipe's report). The app's logout sends it first (the shell's and the
// program's tests); a session that changes hands without that, with or without another student
// signing in, drops it, logged: it never leaves with another session, or none.
TEST_F(JobAdCardTest, AnActionMadeBeforeTheSessionChangedHandsIsNeverSentForTheNextStudentOrNone) {
    struct Case {
        const char* road;
        // Makes the action on the card; returns what lets it go.
        std::function<std::function<void()>(std::shared_ptr<JobAdCardViewModel>&)> act;
        bool nextStudent;
    };
    const auto toggleThenDelay = [this](std::shared_ptr<JobAdCardViewModel>& model) -> std::function<void()> {
        model->setIsSaved(true);
        return [this] { mainQueue.advance(0.5); };
    };
    const auto toggleThenCardGoes = [this](std::shared_ptr<JobAdCardViewModel>& model) -> std::function<void()> {
        model->setIsSaved(true);
        return [this, &model] {
            model.reset();
            mainQueue.advance(0);
        };
    };
    const auto swipe = [](std::shared_ptr<JobAdCardViewModel>& model) { return model->decideSwipe(SwipeDirection::right); };
    const std::vector<Case> cases = {
        {"toggle, its delay", toggleThenDelay, true},       {"toggle, its delay", toggleThenDelay, false},
        {"toggle, the card goes", toggleThenCardGoes, true}, {"toggle, the card goes", toggleThenCardGoes, false},
        {"swipe, its report", swipe, true},                  {"swipe, its report", swipe, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.road) + (c.nextStudent ? ", the second student signs in" : ", nobody signs in"));
        testsupport::signInSeededStudent(env(), platform, mainQueue, testsupport::kDemoEmail);
        results.clear();
        probe.logs->clear();
        auto model = card(jobAds[0]);
        const auto letGo = c.act(model);
        signOut();
        if (c.nextStudent) testsupport::signInSeededStudent(env(), platform, mainQueue, "second@kestrova.test");
        letGo();
        mainQueue.runUntilIdle();
        EXPECT_TRUE(results.empty()) << "announced in the next session";
        EXPECT_TRUE(logged("Job ad action dropped: the session changed hands since it was made"));
        EXPECT_FALSE(manager->hasActionOnItsWay(jobAds[0].id));
    }
    // The second student's own save of another ad is the only one the server ever hears.
    testsupport::signInSeededStudent(env(), platform, mainQueue, "second@kestrova.test");
    manager->perform(Action::save(ScreenContext::feedbox(true)), jobAds[1]);
    ASSERT_TRUE(outcomesTracked(1));
    const auto saves = platform.server().requests(kSavePath);
    EXPECT_EQ(saves.size(), 1u);
}

// The card's save waits out its delay; the details screen's unsave made meanwhile comes after it,
// on the server as on every screen.
TEST_F(JobAdCardTest, ACardsDelayedSaveKeepsItsPlaceBeforeAnUnsaveMadeAfterItOnTheDetails) {
    auto model = card(jobAds[0]);
    show(model);
    driver.toggle(toggle());
    auto saved = model->jobAd;
    auto button = kestrova::SaveJobButtonViewModel::make(saved, manager);
    EXPECT_TRUE(button->isSaved()) << "the details opened from the card show its save";
    button->setIsSaved(false);
    EXPECT_FALSE(model->isSaved());
    const auto afterUnsave = results.size();
    driver.advance(0.5);
    EXPECT_EQ(results.size(), afterUnsave) << "the save the unsave replaced is not announced again";
    EXPECT_FALSE(button->isSaved());
    EXPECT_FALSE(model->isSaved());
    ASSERT_TRUE(outcomesTracked(2));
    mainQueue.runUntilIdle();
    EXPECT_FALSE(button->isSaved());
    EXPECT_FALSE(model->isSaved());
    EXPECT_EQ(manager->savedState(jobAds[0].id), false);
    EXPECT_FALSE(serverListsSaved(jobAds[0].id)) << "the server took the save, then the unsave";
}

// A card or a details screen made while an action of the student's is on its way, or after its
// answer, shows where her actions on the ad end, not the ad as a list had it.
TEST_F(JobAdCardTest, ACardOrDetailsMadeAfterTheStudentActedShowTheManagersState) {
    HeldAnswer save(platform.server(), {.path = kSavePath});
    card(jobAds[0])->didSwipe(SwipeDirection::right);
    ASSERT_TRUE(save.waitUntilHeld());
    const auto asListed = jobAds[0];
    ASSERT_FALSE(asListed.isSaved);
    EXPECT_TRUE(card(asListed, Display::search())->isSaved()) << "on its way";
    EXPECT_TRUE(kestrova::SaveJobButtonViewModel::make(asListed, manager)->isSaved()) << "on its way";
    ASSERT_TRUE(save.release());
    ASSERT_TRUE(outcomesTracked(1));
    EXPECT_TRUE(card(asListed, Display::search())->isSaved()) << "answered";
    EXPECT_TRUE(kestrova::SaveJobButtonViewModel::make(asListed, manager)->isSaved()) << "answered";
    EXPECT_FALSE(card(jobAds[1], Display::search())->isSaved()) << "an ad she did not touch is as listed";
}

}  // namespace
