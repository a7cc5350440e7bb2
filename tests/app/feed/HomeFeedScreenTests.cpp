/*
 * Drives the home feed's view against a test server and reads the outcome from the drawn elements,
 * the model, the tracked events and the server's request log. A test first arms its faults, held
 * answers or stored settings, then calls showFeed, which makes the model, and waitFor, which runs
 * the main queue until the wanted state and number of answers are reached. Gestures go through the
 * driver, and time moves when the test advances it. Settings meant for the first load have to be
 * in place before the first showFeed, because the model then lives on through hiding and showing
 * again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>

#include "app/feed/HomeFeedView.h"
#include "app/jobs/JobAdSaveManager.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/Localization/Localization.h"
#include "platform/dispatch/TestScheduler.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "tests/app/feed/FeedCardsTestSupport.h"
#include "tests/support/HeldAnswer.h"

using kestrova::HomeViewModel;
using Case = kestrova::HomeViewModel::ContentState::Case;
using testsupport::HeldAnswer;

namespace {

using shelltest::kGetAdFeed;

class HomeFeedScreenTest : public feedtest::FeedScreenTest {
protected:
    // The model is made on first showing, after any fault the test arms.
    void showFeed() {
        // A second call in the same test reuses the model, so coming back to the screen meets the
        // state it had when it was hidden.
        if (!model) {
            // The navigation subject is a temporary with no subscriber here: these tests look at
            // the feed itself, not at the screens it opens.
            model = std::make_shared<HomeViewModel>(std::make_shared<kestrova::JobAdSaveManager>(),
                                                    reactive::PassthroughSubject<kestrova::FeedContainerViewModel::Navigation>());
        }
        show(views::Node(kestrova::HomeViewContainer{})
                 .environmentObject(model)
                 .environmentObject(style));
    }
    // Until the screen shows `kind` and `answers` feed requests were answered.
    void waitFor(Case kind, std::size_t answers) {
        // The state alone is not enough: after a reload the feed may still be in the content state
        // of the page before. Asking for two answers, say, rules that out. A failed ASSERT leaves
        // this helper but not the test that called it.
        ASSERT_TRUE(mainQueue.runUntil([&] {
            driver.settle();
            return model->contentState->kind() == kind && platform.server().requests(kGetAdFeed).size() == answers;
        }, 60));
        // Runs what is still queued and redraws, so the elements read next match the model's
        // latest rows.
        mainQueue.runUntilIdle();
        driver.settle();
    }
    // Finds placeholders as well as loaded cards, since both carry this identifier. The list is a
    // snapshot in the driver's order: tests take front() as the first ad's card and call again
    // after a swipe, because the old list still holds the card that left.
    std::vector<views::Element> cards() {
        std::vector<views::Element> found;
        for (const auto& element : driver.elements())
            if (element.identifier() == "jobad_card_view_cell") found.push_back(element);
        return found;
    }
    // One redacted element anywhere on the screen is enough.
    bool placeholdersShown() {
        for (const auto& element : driver.elements())
            if (element.isRedacted()) return true;
        return false;
    }

    // The sign-in runs while the fixture is built, before showFeed makes the model, so the first
    // page is asked for a signed-in student.
    kestrova::UserProfile profile = shelltest::signInDemoStudent(env(), platform, mainQueue);
    std::shared_ptr<HomeViewModel> model;
    std::shared_ptr<kestrova::FeedContainerView::NavigationViewStyleState> style =
        std::make_shared<kestrova::FeedContainerView::NavigationViewStyleState>();
};

}  // namespace

TEST_F(HomeFeedScreenTest, AFailedFirstPageShowsTheErrorAndItsRetryReloads) {
    // Held answers, so the placeholders stay while the driver settles.
    HeldAnswer failing(platform.server(), {.path = kGetAdFeed, .status = 500});
    // Both holds are armed before the screen shows. The first request meets the 500 and the retry
    // meets this one, so they must be created in the order the requests come.
    HeldAnswer retried(platform.server(), {.path = kGetAdFeed});
    showFeed();
    EXPECT_TRUE(placeholdersShown());
    ASSERT_TRUE(failing.release());
    // One answer and the error state: the failed page is not asked again until the student taps
    // the button.
    waitFor(Case::error, 1);
    EXPECT_TRUE(driver.exists(HomeViewModel::errorBanner().message));
    EXPECT_FALSE(placeholdersShown());

    const auto reload = env().localization->localize("reload_button_title");
    driver.tap(driver.get(reload));
    // The retry's answer is still held at this point, so the loading state cannot already have
    // given way to content.
    EXPECT_EQ(model->contentState->kind(), Case::loading);
    EXPECT_TRUE(placeholdersShown()) << "the retry brings the placeholders back";
    ASSERT_TRUE(retried.release());
    waitFor(Case::content, 2);
    // The button belongs to the error state and goes with it once the page has loaded.
    EXPECT_FALSE(driver.exists(reload));
}

TEST_F(HomeFeedScreenTest, PullingTheListRefreshesTheFirstPage) {
    showFeed();
    waitFor(Case::content, 1);
    // The refresh's answer is held back, so the pull's own redraw cannot take it in before the look.
    HeldAnswer refreshed(platform.server(), {.path = kGetAdFeed});
    driver.pullToRefresh();
    EXPECT_TRUE(model->isRefreshing.get());
    // Tracked at the pull itself, while the answer is still held.
    EXPECT_EQ(tracking->named("pull_to_refresh").size(), 1u);
    ASSERT_TRUE(refreshed.release());
    // Waits for the indicator and not for the state, which is content before the pull and after it
    // and so would tell nothing.
    ASSERT_TRUE(mainQueue.runUntil([&] {
        driver.settle();
        return !model->isRefreshing.get();
    }, 60));
    // The first page and the refresh: one pull makes one request.
    EXPECT_EQ(platform.server().requests(kGetAdFeed).size(), 2u);
    EXPECT_EQ(model->contentState->kind(), Case::content);
}

TEST_F(HomeFeedScreenTest, ComingBackSendsTheScreenViewAgainAndShowsWhatChangedMeanwhile) {
    showFeed();
    waitFor(Case::content, 1);
    EXPECT_EQ(screenViews(), std::vector<std::string>{"feed"});
    hide();
    EXPECT_FALSE(model->isVisibleForTesting());
    // A reload while job details is open. Its answer is held on a scheduler of the test's own
    // until the screen is back, however fast the server answers.
    auto held = std::make_shared<dispatch::TestScheduler>();
    // The usual scheduler is put back straight after the reload is triggered, so the work that
    // follows on the screen runs on the main queue as before.
    const auto mainScheduler = env().scheduler;
    env().scheduler = dispatch::AnyScheduler(held);
    // Sent by hand to start a reload. It goes out while the held scheduler is in place, so this
    // request's answer waits there.
    model->feedBuilderForTesting()->allJobAdsDeletedSubject.send();
    env().scheduler = mainScheduler;
    // A hidden screen keeps the rows it had. The loading state waits in the model until the screen
    // is shown again.
    EXPECT_EQ(model->contentState->kind(), Case::content);
    showFeed();
    EXPECT_EQ(screenViews(), (std::vector<std::string>{"feed", "feed"}));
    EXPECT_TRUE(model->isVisibleForTesting());
    EXPECT_EQ(model->contentState->kind(), Case::loading) << "the pending reload shows at once";
    ASSERT_TRUE(mainQueue.runUntil([&] {
        // Running the main queue alone would not deliver the answer: it arrives on the test's own
        // scheduler, which has to be advanced by hand in each round.
        held->advance();
        return model->contentState->kind() == Case::content;
    }, 60));
    waitFor(Case::content, 2);
}

// The placeholders' loading row counts them in the student's language, in the form the count takes.
TEST_F(HomeFeedScreenTest, ThePlaceholdersLoadingRowCountsThemInTheStudentsLanguage) {
    HeldAnswer firstPage(platform.server(), {.path = kGetAdFeed});
    // Finnish makes the form visible: one job is "työpaikka", nine are "työpaikkaa". Both the
    // app's texts and the preferred language are set before the feed is shown.
    env().localization = std::make_shared<kestrova::Localization>(std::vector<std::string>{"fi"}, foundation::Bundle::main());
    foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{"fi-FI"});
    showFeed();
    const std::string text = driver.screenText();
    // The override is static and would outlast this test. It is undone once the text is read and
    // before the check, so a failing check cannot leave Finnish behind.
    foundation::Locale::setPreferredLanguagesOverride(std::nullopt);
    // A shortlist's row and eight job cards.
    EXPECT_NE(text.find("(ladataan: 9 työpaikkaa…)\n"), std::string::npos) << text;
    // Lets the request finish instead of leaving it open when the test ends.
    ASSERT_TRUE(firstPage.release());
}

TEST_F(HomeFeedScreenTest, JobCardsShowOnceLoadedReportTheirImpressionOnceAndLeaveWhenSwiped) {
    HeldAnswer firstPage(platform.server(), {.path = kGetAdFeed});
    showFeed();
    ASSERT_FALSE(cards().empty());
    EXPECT_TRUE(cards().front().isRedacted()) << "placeholders while the first page loads";
    // The cards are already on screen here, so an impression sent by a mere appearance would show
    // up in this list.
    EXPECT_TRUE(tracking->named("content_ad_display").empty()) << "placeholders report nothing";
    ASSERT_TRUE(firstPage.release());
    waitFor(Case::content, 1);
    const auto shown = cards();
    ASSERT_FALSE(shown.empty());
    EXPECT_FALSE(shown.front().isRedacted());
    const auto impressions = tracking->named("content_ad_display").size();
    EXPECT_GT(impressions, 0u);
    // An upper bound and not an exact number: a card may be among the elements without having
    // reported itself yet.
    EXPECT_LE(impressions, shown.size());

    // Both ads are copied before the swipes. Once the first leaves, the ad that was at index 1
    // moves to index 0, and the indexes no longer name the same ads.
    const auto first = model->feedBuilderForTesting()->jobAds[0];
    const auto second = model->feedBuilderForTesting()->jobAds[1];
    driver.swipe(shown.front(), "right");
    driver.advance(3);  // the one-time explanation of a first swipe
    ASSERT_TRUE(platform.server().waitForAnswers("/kestrova.mobile.v1/MobileService/SaveJobAd", 1, std::chrono::seconds(60)));
    EXPECT_FALSE(model->feedBuilderForTesting()->jobAds.contains(first.id));
    driver.settle();
    // The cards are looked up again: `shown` still begins with the card that was just swiped away,
    // while the front one is now the second ad's.
    driver.swipe(cards().front(), "left");
    driver.advance(3);
    ASSERT_TRUE(platform.server().waitForAnswers("/kestrova.mobile.v1/MobileService/DismissJobAd", 1, std::chrono::seconds(60)));
    EXPECT_FALSE(model->feedBuilderForTesting()->jobAds.contains(second.id));
    mainQueue.runUntilIdle();
    driver.settle();
    EXPECT_EQ(platform.server().requests(kGetAdFeed).size(), 1u) << "no reload for a card gone";
    // The rows that slid in report themselves; those seen before do not again.
    const auto all = tracking->named("content_ad_display");
    // A set drops repeats: six events for five ads would leave 5 ids against 6 events and fail the
    // comparison below.
    std::set<std::string> ids;
    for (const auto& event : all) ids.insert(feedtest::field(event, "content_id"));
    EXPECT_EQ(ids.size(), all.size()) << "one impression per card";
}

TEST_F(HomeFeedScreenTest, AFirstSwipeStillSavesWhenTheListIsReloadedDuringItsExplanation) {
    showFeed();
    waitFor(Case::content, 1);
    // Kept as a bare address and used for comparison alone. A shared pointer here would itself
    // keep the card alive through the reload, and the test would no longer show that the save
    // survives without the rows' hold on it. It must not be dereferenced after the reload.
    const kestrova::JobAdCardViewModel* swiped = nullptr;
    for (const auto& item : model->contentForTesting()) {
        if (const auto* job = item.as<kestrova::HomeContentItem::Job>()) {
            swiped = job->viewModel.get();
            // The first job row belongs to the card that cards().front() finds, the one swiped
            // below.
            break;
        }
    }
    ASSERT_TRUE(swiped);
    const auto rowsHold = [&](const kestrova::JobAdCardViewModel* card) {
        for (const auto& item : model->contentForTesting()) {
            if (const auto* job = item.as<kestrova::HomeContentItem::Job>(); job && job->viewModel.get() == card) return true;
        }
        return false;
    };
    driver.swipe(cards().front(), "right");
    ASSERT_TRUE(driver.exists("job_card_swipe_explanation_message")) << driver.screenText();

    // A reload replaces the rows while the explanation is on screen: the swiped card goes.
    model->reloadFeed();
    waitFor(Case::content, 2);
    ASSERT_FALSE(rowsHold(swiped)) << "the rows no longer hold the swiped card";
    // The save is still waiting for the explanation to end, so the reload happened before it was
    // sent.
    EXPECT_TRUE(platform.server().requests("/kestrova.mobile.v1/MobileService/SaveJobAd").empty());

    // Takes the time past the explanation, after which the postponed save goes out.
    driver.advance(3);
    EXPECT_TRUE(platform.server().waitForAnswers("/kestrova.mobile.v1/MobileService/SaveJobAd", 1, std::chrono::seconds(60)))
        << "the save the student was told of is sent";
}

TEST_F(HomeFeedScreenTest, AFailedSwipeBringsTheCardBackAndSaysSo) {
    // The explanations were read before: each swipe acts at once.
    env().userDefaults->setBool(true, kestrova::KeyValueStorage::Key::swipeLikeExplaned);
    // With both flags set, half a second is enough after a swipe below, where the tests that meet
    // the explanation advance by three.
    env().userDefaults->setBool(true, kestrova::KeyValueStorage::Key::swipeDeleteExplaned);
    showFeed();
    waitFor(Case::content, 1);
    // From here to the end of the test, Case means this struct and not the state kinds, so the
    // waitFor above has to stay before it.
    struct Case {
        const char* direction;
        const char* path;
        const char* message;
    };
    for (const auto& c : {Case{"right", "/kestrova.mobile.v1/MobileService/SaveJobAd", "job_details_snackbar_save_failure_message"},
                          Case{"left", "/kestrova.mobile.v1/MobileService/DismissJobAd", "home_dismiss_job_failure_message"}}) {
        SCOPED_TRACE(c.direction);
        const auto first = model->feedBuilderForTesting()->jobAds[0];
        // Armed in each round for that round's own request, so the other action's path is left
        // alone.
        platform.server().injectFault({.path = c.path, .status = 503});
        driver.swipe(cards().front(), c.direction);
        driver.advance(0.5);
        ASSERT_TRUE(platform.server().waitForAnswers(c.path, 1, std::chrono::seconds(60)));
        // Waits for both signs of the refusal, the ad back in the list and the message on screen,
        // as they need not come in the same step.
        ASSERT_TRUE(mainQueue.runUntil([&] {
            driver.settle();
            return model->feedBuilderForTesting()->jobAds.contains(first.id) && driver.exists("snack_bar");
        }, 60)) << "the refused action brings the card back";
        EXPECT_EQ(model->feedBuilderForTesting()->jobAds.index(first.id), std::optional<std::size_t>(0)) << "where it was";
        // A refused save must not leave the ad marked as saved.
        EXPECT_FALSE(model->feedBuilderForTesting()->jobAds.find(first.id)->isSaved);
        ASSERT_TRUE(driver.exists("snack_bar")) << driver.screenText();
        EXPECT_EQ(driver.get("snack_bar").text(), env().localization->localize(c.message));
        // Lets the message go before the next round. If it were still there, the wait in that
        // round could be met by the old one.
        driver.advance(4.1);
        EXPECT_FALSE(driver.exists("snack_bar"));
    }
}

TEST_F(HomeFeedScreenTest, AfterTheSwipeTutorialItsAdBecomesAnOrdinarySwipeRow) {
    // Set before the model exists, as it decides whether the first load puts the tutorial into the
    // feed.
    env().userDefaults->setInt(2, kestrova::KeyValueStorage::Key::appLaunchCount);  // second launch
    showFeed();
    waitFor(Case::content, 1);
    const auto ad = model->feedBuilderForTesting()->jobAds[0];
    ASSERT_TRUE(model->feedBuilderForTesting()->currentFeed.contains("tutoSwipe"));
    const auto before = model->contentForTesting().size();

    driver.advance(10);  // the demonstration: a short wait, then one step a second
    driver.settle();
    EXPECT_FALSE(model->feedBuilderForTesting()->swipeHintManager.cardToAnimateId);
    EXPECT_FALSE(model->feedBuilderForTesting()->currentFeed.contains("tutoSwipe"));
    // The same ad returns under its ordinary row id, "jobad_" followed by its UUID, in place of
    // "tutoSwipe".
    EXPECT_TRUE(model->feedBuilderForTesting()->currentFeed.contains("jobad_" + ad.id.uuidString()));
    EXPECT_EQ(model->contentForTesting().size(), before) << "the row is replaced in place";
}

// A swipe of the ad the tutorial plays on, while it plays: hers to make, as on an ordinary row. It
// ends the demonstration and is made at once; a drag shorter than half the row does nothing.
TEST_F(HomeFeedScreenTest, ASwipeDuringTheSwipeTutorialEndsItAndIsMade) {
    env().userDefaults->setInt(2, kestrova::KeyValueStorage::Key::appLaunchCount);  // a launch that shows it
    showFeed();
    waitFor(Case::content, 1);
    ASSERT_TRUE(model->feedBuilderForTesting()->currentFeed.contains("tutoSwipe"));
    // Copied while the tutorial's ad is still first, since the swipe takes it out of the list.
    const auto ad = model->feedBuilderForTesting()->jobAds[0];
    driver.advance(1);  // it plays

    driver.drag(cards().front(), 100, 0);
    EXPECT_TRUE(model->feedBuilderForTesting()->currentFeed.contains("tutoSwipe")) << "a short drag is no swipe";
    // An exception from the driver, for instance when the row takes no swipe, becomes a failure
    // that prints the screen.
    ASSERT_NO_THROW(driver.swipe(cards().front(), "right")) << driver.screenText();
    driver.settle();
    EXPECT_FALSE(model->feedBuilderForTesting()->currentFeed.contains("tutoSwipe")) << "the demonstration ended";
    EXPECT_FALSE(model->feedBuilderForTesting()->jobAds.contains(ad.id)) << "the swiped card left";
    // The main queue keeps running while the test waits, so work still queued there can send the
    // save. No time is advanced after the swipe, unlike where an explanation comes first.
    EXPECT_TRUE(mainQueue.runUntil([&] { return platform.server().answers("/kestrova.mobile.v1/MobileService/SaveJobAd") >= 1; }, 60))
        << "and its save was made";
}
