/*
 * Exercises the home feed's model without drawing a view: didAppear and didDisappear stand for the
 * screen, and setting isRefreshing stands for a pull. While the screen is hidden a new state is
 * kept aside as the next one, so the tests tell apart the state shown (contentState) and the
 * latest one (latest()). Requests are counted twice, by the test through expectRequest and by the
 * server's log, and waitFor needs both counts to agree. A test that uses waitFor after a step that
 * asks for a page therefore has to call expectRequest first, and faults and held answers have to
 * be armed before the request they are meant for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "app/core/NotificationSystem.h"
#include "app/core/SessionManager.h"
#include "app/feed/HomeViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/shortlist/ShortlistOptinSupport.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"
#include "tests/support/HeldAnswer.h"

using kestrova::FeedBuilder;
using kestrova::HomeViewModel;
using Case = kestrova::HomeViewModel::ContentState::Case;
using Status = kestrova::NotificationSystem::AuthorizationStatus;
using testsupport::HeldAnswer;

namespace {

using shelltest::kGetAdFeed;

class HomeViewModelTest : public testsupport::AppEnvironmentTest {
protected:
    // Member initialisers run before this body, so the demo student's sign-in is over before the
    // recorder is put in place.
    HomeViewModelTest() { env().analytics = tracking; }

    // Kept apart from load(), so a test can look at the model before the screen appears. Requests
    // to open another screen are collected in `requests` for the tests to read.
    void create() {
        model = std::make_shared<HomeViewModel>(saveManager, navigation);
        navigationSubscription = navigation.sink([this](const kestrova::FeedContainerViewModel::Navigation& n) { requests.push_back(n); });
    }
    // The state the screen shows once visible.
    Case latest() const { return (model->nextContentStateForTesting() ? *model->nextContentStateForTesting() : model->contentState.get()).kind(); }
    // Until the latest state is `kind` and every request asked so far has been answered.
    void waitFor(Case kind) {
        // Equal counts keep a state from before a reload from ending the wait: with two requests
        // expected and one answered, an old content state does not pass. A request too many fails
        // as well, since three answers never equal two.
        ASSERT_TRUE(mainQueue.runUntil([&] { return latest() == kind && answered() == asked(); }, 60))
            << "latest state " << static_cast<int>(latest());
        // The answer can leave further work on the queue after the state has changed. It is run
        // here, so the checks that follow see its effect.
        mainQueue.runUntilIdle();
    }
    std::size_t asked() const { return asked_; }
    std::size_t answered() { return platform.server().requests(kGetAdFeed).size(); }
    // Counts the requests this test expects; the server log says when they were answered.
    void expectRequest() { ++asked_; }
    // The request is counted before the screen appears because create() already starts it;
    // appearing brings the loaded state to the screen without a second one.
    void load() {
        create();
        expectRequest();
        model->didAppear();
        waitFor(Case::content);
    }
    // These are the feed builder's text ids, such as "nextPageLoader", not the numeric identities
    // of the display rows.
    std::vector<std::string> rowIds() const {
        std::vector<std::string> ids;
        for (const auto& item : model->feedBuilderForTesting()->currentFeed) ids.push_back(item.id());
        return ids;
    }
    // Returns a copy, so the ad stays usable after an action has taken it out of the list.
    kestrova::JobAdModel shownAd(std::size_t index) const { return model->feedBuilderForTesting()->jobAds[index]; }
    // Plays a profile change made elsewhere in the app, by sending it through the session the
    // model listens to.
    void publishProfile(const kestrova::UserProfile& changed) {
        env().sessionManager->sessionSubject.send(
            kestrova::Session{kestrova::Session::State::updated(changed), kestrova::Session::Event::profileUpdated});
    }

    std::shared_ptr<shelltest::TrackingRecorder> tracking = std::make_shared<shelltest::TrackingRecorder>();
    kestrova::UserProfile profile = shelltest::signInDemoStudent(env(), platform, mainQueue);
    std::shared_ptr<kestrova::JobAdSaveManager> saveManager = std::make_shared<kestrova::JobAdSaveManager>();
    reactive::PassthroughSubject<kestrova::FeedContainerViewModel::Navigation> navigation;
    std::vector<kestrova::FeedContainerViewModel::Navigation> requests;
    // Declared after `requests` and so destroyed before it: the callback writes into that vector.
    reactive::AnyCancellable navigationSubscription;
    std::shared_ptr<HomeViewModel> model;

private:
    std::size_t asked_ = 0;
};

}  // namespace

// The screen has not appeared yet, but the page is asked and answered all the same; just the
// switch of the shown state waits.
TEST_F(HomeViewModelTest, TheFirstPageLoadsOnceAndWaitsForTheScreen) {
    create();
    expectRequest();
    EXPECT_EQ(model->contentState->kind(), Case::loading);
    ASSERT_TRUE(model->contentState->loadingValue());
    const auto& placeholders = *model->contentState->loadingValue();
    ASSERT_EQ(placeholders.size(), 9u) << "the shortlist-state card and eight job cards";
    EXPECT_EQ(placeholders.front().kind(), kestrova::HomeContentItem::Kind::shortlistState);
    // Passes although the screen still shows placeholders, because latest() looks at the state
    // kept aside.
    waitFor(Case::content);
    EXPECT_EQ(model->contentState->kind(), Case::loading) << "hidden: the new state waits";
    EXPECT_EQ(answered(), 1u);

    model->didAppear();
    // Appearing moves the waiting state to the screen within the call, without a run of the main
    // queue.
    ASSERT_EQ(model->contentState->kind(), Case::content);
    EXPECT_FALSE(model->nextContentStateForTesting());
    // One display row for each item of the builder's feed.
    EXPECT_EQ(model->contentState->contentValue()->size(), model->feedBuilderForTesting()->currentFeed.size());
    EXPECT_EQ(model->feedBuilderForTesting()->jobAds.size(), 10u);
    EXPECT_EQ(rowIds().back(), "nextPageLoader");
    EXPECT_FALSE(model->feedBuilderForTesting()->shortlists.empty()) << "the demo student's pending offers";
}

TEST_F(HomeViewModelTest, OnlyAChangedProfileReloadsTheFeed) {
    load();
    // The same profile again: a session update by itself is no reason to reload.
    publishProfile(profile);
    mainQueue.runUntilIdle();
    EXPECT_EQ(latest(), Case::content);

    // One changed field is enough to make the profile count as changed.
    auto changed = profile;
    changed.firstName = "Another name";
    publishProfile(changed);
    expectRequest();
    EXPECT_EQ(latest(), Case::loading) << "a full reload shows the placeholders";
    // The old rows are dropped at once, unlike a pull over loaded rows, which keeps them until the
    // answer comes.
    EXPECT_TRUE(model->contentForTesting().empty());
    waitFor(Case::content);
    // The first page and one reload. A request for the unchanged profile above would have made it
    // three.
    EXPECT_EQ(answered(), 2u);
}

TEST_F(HomeViewModelTest, AFailedFirstPageShowsTheErrorAndAPullReloads) {
    // Has to come before create(), which starts the first request.
    platform.server().injectFault({.path = kGetAdFeed, .status = 500});
    create();
    expectRequest();
    model->didAppear();
    waitFor(Case::error);
    EXPECT_EQ(model->contentState->errorValue()->message, HomeViewModel::errorBanner().message);
    EXPECT_FALSE(model->isRefreshing.get());

    // Writing the value is the pull: the model reacts to it in the assignment, so the checks that
    // follow need no run of the queue.
    model->isRefreshing = true;
    expectRequest();
    EXPECT_EQ(tracking->named("pull_to_refresh").size(), 1u);
    // With no rows to keep, a pull from the error state goes back to the placeholders.
    EXPECT_EQ(model->contentState->kind(), Case::loading);
    waitFor(Case::content);
    // The page and the end of the request reach the main queue as two deliveries.
    EXPECT_TRUE(mainQueue.runUntil([&] { return !model->isRefreshing.get(); }, 60))
        << "the refresh indicator stops with the request";
}

TEST_F(HomeViewModelTest, AFailedNextPageKeepsTheRowsAndShowsTheBannerInTheList) {
    load();
    // Armed after load(), so the first page has succeeded and the fault meets the next one.
    platform.server().injectFault({.path = kGetAdFeed, .status = 500});
    const auto rows = model->contentState->contentValue();
    ASSERT_EQ(rows->back().kind(), kestrova::HomeContentItem::Kind::loadMoreJobs);
    // Calls what the loader row's view calls when it comes on screen.
    rows->back().as<kestrova::HomeContentItem::LoadMoreJobs>()->viewModel.onAppear();
    expectRequest();
    EXPECT_EQ(tracking->named("infinite_scroll").size(), 1u);
    // The state is content before and after the failure, so waiting for it could end before the
    // model had handled the answer. The builder's flag marks that moment.
    ASSERT_TRUE(mainQueue.runUntil([&] { return model->feedBuilderForTesting()->requestFailed; }, 60));
    mainQueue.runUntilIdle();
    EXPECT_EQ(model->contentState->kind(), Case::content);
    // With the footer gone there is no loader row left whose appearance could ask again and fail
    // again.
    EXPECT_FALSE(model->feedBuilderForTesting()->footerItem);
    // The failure is told inside the list, as its first row, so the ten loaded ads stay readable
    // below it.
    EXPECT_EQ(model->feedBuilderForTesting()->currentFeed[0], FeedBuilder::Item::bannerError(true));
    EXPECT_NE(rowIds().back(), "nextPageLoader") << "no further page is asked from a failed one";
    EXPECT_EQ(model->feedBuilderForTesting()->jobAds.size(), 10u);
}

TEST_F(HomeViewModelTest, AReloadFailingWhileTheScreenIsHiddenEndsInTheErrorState) {
    load();
    model->didDisappear();
    platform.server().injectFault({.path = kGetAdFeed, .status = 500});
    auto changed = profile;
    changed.firstName = "Another name";
    publishProfile(changed);  // a full reload while job details is open
    expectRequest();
    // The error is seen here in the state kept aside; the shown state is still the old content, as
    // the next check confirms.
    waitFor(Case::error);
    EXPECT_EQ(model->contentState->kind(), Case::content) << "the screen still shows the old rows";
    model->didAppear();
    EXPECT_EQ(model->contentState->kind(), Case::error) << "the retry, not an empty feed";
}

TEST_F(HomeViewModelTest, PullingWhileLoadingOnlyTracks) {
    // Held, so the pull below surely comes while the first page is on its way.
    HeldAnswer firstPage(platform.server(), {.path = kGetAdFeed});
    create();
    expectRequest();
    model->didAppear();
    // The first page is still held, so this pull meets a request under way. The final count of one
    // answer shows that it joins that request instead of asking again.
    model->isRefreshing = true;
    EXPECT_EQ(tracking->named("pull_to_refresh").size(), 1u);
    // The indicator stays on for the page already on its way and stops when that one completes.
    EXPECT_TRUE(model->isRefreshing.get());
    ASSERT_TRUE(firstPage.release());
    waitFor(Case::content);
    // The page's completion follows its value as a task of its own.
    EXPECT_TRUE(mainQueue.runUntil([&] { return !model->isRefreshing.get(); }, 60));
    EXPECT_EQ(answered(), 1u);
}

TEST_F(HomeViewModelTest, PullingOverRowsAsksForTheFirstPageAgainAndKeepsThem) {
    load();
    model->isRefreshing = true;
    expectRequest();
    EXPECT_EQ(model->contentState->kind(), Case::content);
    EXPECT_FALSE(model->contentForTesting().empty());
    // Both conditions are needed: the server may have answered before the model has taken the page
    // in and stopped the indicator.
    ASSERT_TRUE(mainQueue.runUntil([&] { return answered() == 2u && !model->isRefreshing.get(); }, 60));
    // Ten and not twenty: the refreshed page replaces the rows, where a next page would be added
    // to them.
    EXPECT_EQ(model->feedBuilderForTesting()->jobAds.size(), 10u);
}

TEST_F(HomeViewModelTest, ASaveFromAnywhereTakesTheAdOutAtOnceAndItsFailurePutsItBack) {
    load();
    const auto before = model->contentForTesting().size();
    // Copied first, because the action removes the ad from the list it is read from.
    const auto ad = shownAd(2);
    // Remembered so that the return can be checked by place and not just by presence. Ad 2 has
    // neighbours on both sides, so a return to either end of the list would be noticed.
    const auto position = model->feedBuilderForTesting()->jobAds.index(ad.id);
    ASSERT_TRUE(position);
    // The queue is not run between this call and the checks below, so the row has to leave within
    // the call, ahead of the server's answer.
    auto request = saveManager->action(kestrova::JobAdSaveManager::Action::dismiss(), ad);
    EXPECT_EQ(model->contentForTesting().size(), before - 1);
    EXPECT_FALSE(model->feedBuilderForTesting()->jobAds.contains(ad.id));
    EXPECT_EQ(model->contentState->contentValue()->size(), before - 1);

    // A refusal later brings it back where it was.
    saveManager->actionResultSubject.send(
        kestrova::JobAdSaveManager::ActionResult::failure(kestrova::JobAdSaveManager::Action::dismiss(), ad));
    EXPECT_EQ(model->contentForTesting().size(), before);
    EXPECT_EQ(model->feedBuilderForTesting()->jobAds.index(ad.id), position);
    mainQueue.runUntilIdle();
    // Still the one answer of the first load: neither the removal nor the return fetches the feed
    // again.
    EXPECT_EQ(answered(), 1u);
}

TEST_F(HomeViewModelTest, TheLastAdGoneReloadsTheFeed) {
    load();
    // Sent by hand while the ads are still there, so this covers the model's reaction to the
    // signal and not how the builder finds its list empty.
    model->feedBuilderForTesting()->allJobAdsDeletedSubject.send();
    expectRequest();
    EXPECT_EQ(latest(), Case::loading);
    waitFor(Case::content);
}

TEST_F(HomeViewModelTest, AHiddenScreenGetsOnlyTheLatestStateWhenShownAgain) {
    load();
    model->didDisappear();
    int changes = 0;
    // Counts the redraws the screen would be asked for.
    auto counting = model->objectWillChange.sink([&](reactive::Unit) { ++changes; });
    const auto before = model->contentForTesting().size();
    // Index 0 is read anew in each round. The ad before it has already left, so three different
    // ads go.
    for (std::size_t i = 0; i < 3; ++i) saveManager->actionResultSubject.send(
        kestrova::JobAdSaveManager::ActionResult::success(kestrova::JobAdSaveManager::Action::dismiss(), shownAd(0)));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(model->contentState->contentValue()->size(), before);
    model->didAppear();
    // Three removals while hidden end in a single change on return, and the size below shows that
    // it carries them all.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(model->contentState->contentValue()->size(), before - 3);
}

TEST_F(HomeViewModelTest, AStalePageIsNeverAppendedAfterANewerRequest) {
    load();
    // Copied now, as the refresh below replaces the footer it comes from.
    const auto token = *model->feedBuilderForTesting()->footerItem->pageToken();
    // The next page answers last, after the refresh asked during it.
    HeldAnswer nextPage(platform.server(), {.path = kGetAdFeed});
    model->loadPageForTesting(token);
    // Makes sure the next page's request has reached the server before the refresh is asked, so
    // the refresh is the newer of the two.
    ASSERT_TRUE(nextPage.waitUntilHeld());
    model->isRefreshing = true;
    // The two answers are the first page and the refresh; the next page is still held.
    ASSERT_TRUE(platform.server().waitForAnswers(kGetAdFeed, 2, std::chrono::seconds(60)));
    ASSERT_TRUE(mainQueue.runUntil([&] { return !model->isRefreshing.get(); }, 60));
    ASSERT_TRUE(nextPage.release());
    ASSERT_TRUE(platform.server().waitForAnswers(kGetAdFeed, 3, std::chrono::seconds(60)));
    // Gives the late page its chance to be added. Without this run the count below could pass
    // merely because the page had not been delivered.
    mainQueue.runUntilIdle();
    EXPECT_EQ(model->feedBuilderForTesting()->jobAds.size(), 10u) << "the next page was dropped";
    // The refresh brought the same first page, so its token is the one from before. A token of the
    // dropped page would show here.
    EXPECT_EQ(*model->feedBuilderForTesting()->footerItem->pageToken(), token);
}

TEST_F(HomeViewModelTest, TheFirstSwipeExplanationTakesTheSwipeCardAway) {
    using Key = kestrova::KeyValueStorage::Key;
    load();
    const auto hasSwipeCard = [&] {
        for (const auto& card : model->feedBuilderForTesting()->reminderCards)
            if (card.kind() == FeedBuilder::Item::Kind::swipeJobsCard) return true;
        return false;
    };
    // The reminder cards can arrive after the feed's first page, so their presence is waited for.
    ASSERT_TRUE(mainQueue.runUntil(hasSwipeCard, 30));
    env().userDefaults->setInt(3, Key::appLaunchCount);
    EXPECT_TRUE(hasSwipeCard()) << "another key changes nothing";
    // The model hears the change of the stored flag in the write itself: the card is gone with no
    // run of the queue between.
    env().userDefaults->setBool(true, Key::swipeDeleteExplaned);
    EXPECT_FALSE(hasSwipeCard());
}

TEST_F(HomeViewModelTest, NothingInvitesToShortlistsOnceTheSchoolIsKnownToLockThem) {
    load();
    // Gathers invitations from both places that can hold one, the feed's rows and the reminder
    // cards. The latter are listed as "reminder", so a failure tells where the leftover is.
    const auto invitations = [&] {
        std::vector<std::string> found;
        for (const auto& id : rowIds())
            if (id == "shortlistState" || id == "shortlistOptinCard") found.push_back(id);
        for (const auto& card : model->feedBuilderForTesting()->reminderCards)
            if (card.kind() == FeedBuilder::Item::Kind::shortlistOptinCard) found.push_back("reminder");
        return found;
    };
    ASSERT_TRUE(mainQueue.runUntil([&] { return !invitations().empty(); }, 30)) << "the demo student is invited at first";

    // The platform refused an opt-in at the student's school: the feed hears it from the device's
    // defaults, whatever screen learnt it.
    kestrova::shortlist_detail::rememberSchoolLock(profile, true);
    mainQueue.runUntilIdle();
    EXPECT_TRUE(invitations().empty()) << testing::PrintToString(invitations());

    // Another student's school is not this one's.
    auto elsewhere = profile;
    // The same student with another school: the lock is remembered for the school, so it must not
    // reach this profile.
    elsewhere.school.id = "another-school";
    EXPECT_FALSE(kestrova::shortlist_detail::schoolLocksShortlists(elsewhere));

    // An opt-in that went through there forgets the lock: the invitation is back.
    kestrova::shortlist_detail::rememberSchoolLock(profile, false);
    // Forgetting the lock does not have to restore the card at once, hence a wait instead of a
    // direct check.
    ASSERT_TRUE(mainQueue.runUntil([&] { return !invitations().empty(); }, 30));
}

TEST_F(HomeViewModelTest, ATappedAdOpensItsDetailsFromTheFeed) {
    load();
    model->openJobDetailsForTesting(shownAd(0));
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_TRUE(requests[0].jobDetailData());
    // The request carries the ad itself and says that the details were opened from the feed.
    EXPECT_EQ(*requests[0].jobDetailData(), (kestrova::JobDetailsData{shownAd(0), kestrova::JobDetailsDisplayContext::feed}));
}

TEST_F(HomeViewModelTest, TheNotificationCardAsksForPermissionAndRecordsTheAnswer) {
    struct Case {
        std::optional<bool> granted;  // none: the system fails
        const char* tracked;
        int registrations;
        Status recorded;
    };
    // A system error is handled like a refusal: tracked as "refused", recorded as unauthorized,
    // with no registration for remote notifications.
    const std::vector<Case> cases = {
        {true, "accepted", 1, Status::authorized},
        {false, "refused", 0, Status::unauthorized},
        {std::nullopt, "refused", 0, Status::unauthorized},
    };
    int registrations = 0;
    env().application->registerForRemoteNotification = [&] { ++registrations; };
    load();
    for (const auto& c : cases) {
        kestrova::UserNotificationCenter center;
        // Reports that the student was not asked yet, the status in which asking for permission
        // makes sense.
        center.getNotificationAuthorizationStatus = [] {
            return reactive::Just<notifications::UNAuthorizationStatus>(notifications::UNAuthorizationStatus::notDetermined)
                .eraseToAnyPublisher();
        };
        // The answer is copied into the closure, so it does not depend on the loop's variable.
        center.requestAuthorization = [granted = c.granted](notifications::UNAuthorizationOptions) {
            if (!granted) return reactive::Fail<bool, foundation::NSError>(foundation::NSError("UNErrorDomain", 1)).eraseToAnyPublisher();
            // Just cannot fail by itself. Its failure type is set to match the branch above, as
            // both have to return the same publisher type.
            return reactive::Just<bool>(*granted).setFailureType<foundation::NSError>();
        };
        // A new system for each round, so the status recorded in one round does not carry over. It
        // has to be in place before the subscription below, which follows this very object.
        env().notification = std::make_shared<kestrova::NotificationSystem>(center);
        std::vector<Status> statuses;
        auto watching = env().notification->authorizationStatus.sink([&](Status s) { statuses.push_back(s); });
        // Clears the events of the load and of earlier rounds, so the count of one below belongs
        // to this request.
        tracking->clear();
        registrations = 0;
        model->requestNotificationAuthorizationForTesting();
        mainQueue.runUntilIdle();
        const auto approvals = tracking->named("notification_approval");
        ASSERT_EQ(approvals.size(), 1u) << c.tracked;
        EXPECT_EQ(std::get<std::string>(approvals[0].data.at("status")), c.tracked);
        EXPECT_EQ(registrations, c.registrations) << c.tracked;
        // The whole list is compared: the answer is published exactly once, with no other status
        // before or after it.
        EXPECT_EQ(statuses, std::vector<Status>{c.recorded}) << c.tracked;
    }
}
