// The jobs tab container: wall or feed from the profile, the pre-prompt, job ads from links.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ABTesting/ABTesting.h"
#include "JobService/JobService.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/core/NotificationAuthorizationViewModel.h"
#include "app/core/NotificationSystem.h"
#include "app/core/SessionManager.h"
#include "app/feed/FeedContainerView.h"
#include "app/feed/FeedContainerViewModel.h"
#include "app/feed/HomeViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"
#include "tests/app/feed/FeedCardsTestSupport.h"

using kestrova::FeedContainerViewModel;
using kestrova::Session;

namespace {

// Drives the jobs tab's container model through its inputs: the session's profile, the push
// prompt's variant and status, and links sent to the router. Tests read the result from the
// container's screen, notification sheet and navigation stream. Time moves when a test advances
// the main queue, so delays are checked without real waiting. Variant and status are set before
// the container is made, and navigation is subscribed to before the event that should reach it.
class FeedContainerTest : public feedtest::FeedScreenTest {
protected:
    // The starting answers ask for no sheet and no registration, so tests about the screen or
    // links are not disturbed by the pre-prompt.
    FeedContainerTest() {
        env().application->registerForRemoteNotification = [this] { ++registrations; };
        answerStatus(notifications::UNAuthorizationStatus::denied);
        useVariant("display_after_first_job_ad");
    }

    // The status is captured by value and Just delivers it on subscription, so the answer itself
    // adds no wait to the pre-prompt's delay.
    void answerStatus(notifications::UNAuthorizationStatus status) {
        env().notification->notificationCenter.getNotificationAuthorizationStatus = [status] {
            return reactive::Just<notifications::UNAuthorizationStatus>(status).eraseToAnyPublisher();
        };
    }
    // Without a name the variant map stays empty, which differs from a variant named "disabled":
    // that one is present and has its enabled flag set. Each call replaces the whole mock, so
    // nothing remains of an earlier case.
    void useVariant(std::optional<std::string> name) {
        std::map<kestrova::ABTesting::Key, kestrova::Variant> variants;
        if (name) {
            kestrova::Variant variant;
            variant.name = *name;
            variant.enabled = true;
            variants[kestrova::ABTesting::Key::pushNotificationPrompt] = variant;
        }
        *env().abTesting = kestrova::ABTesting::mock({}, variants, nullptr);
    }
    std::shared_ptr<FeedContainerViewModel> makeContainer() {
        return std::make_shared<FeedContainerViewModel>(std::make_shared<kestrova::JobAdSaveManager>());
    }
    // Sends the profile straight into the session without asking the server, so a test can check
    // the screen on the next line without running the queue.
    void publish(const kestrova::UserProfile& profile) {
        env().sessionManager->sessionSubject.send({Session::State::updated(profile), Session::Event::profileUpdated});
    }

    int registrations = 0;
};

}  // namespace

// A missing start date is enough to show the wall, but it is not the only cause: a later test gets
// there by emptying the contract types.
TEST_F(FeedContainerTest, TheStartDateAloneLocksTheFeedAndOnlyTheLockedFlagChangesTheScreen) {
    auto container = makeContainer();
    EXPECT_FALSE(container->screen.get().has_value()) << "nothing before a signed-in profile";

    auto profile = shelltest::signInDemoStudent(env(), platform, mainQueue);
    ASSERT_TRUE(container->screen.get().has_value()) << "set as the session arrives, without a hop";
    const auto firstFeed = container->screen.get()->feed();
    ASSERT_TRUE(firstFeed);

    profile.firstName = "Camila";
    publish(profile);
    EXPECT_EQ(container->screen.get()->feed(), firstFeed) << "a name change keeps the same home feed";

    // A copy is changed so that the profile keeps its start date, ready to unlock the feed again
    // below.
    auto noStart = profile;
    noStart.searchCriteria.startAt.reset();
    // Guards the premise: if the demo profile had no locations, the wall could be shown for that
    // reason instead.
    ASSERT_FALSE(noStart.searchCriteria.locations.empty());
    publish(noStart);
    ASSERT_NE(container->screen.get()->wall(), nullptr) << "locations, contracts and categories without a start date";

    env().sessionManager->sessionSubject.send({Session::State::loggedOut(), Session::Event::logout});
    EXPECT_NE(container->screen.get()->wall(), nullptr) << "a logged-out session leaves the screen as it is";

    publish(profile);
    const auto secondFeed = container->screen.get()->feed();
    ASSERT_TRUE(secondFeed);
    EXPECT_NE(secondFeed, firstFeed) << "completing the criteria builds a new home feed";
}

TEST_F(FeedContainerTest, ThePrePromptFollowsTheVariantAndTheStatus) {
    using S = notifications::UNAuthorizationStatus;
    struct Case {
        std::optional<std::string> variant;
        S status;
        bool sheet;
        int registrations;
    };
    // Read each row as variant, status, sheet expected, registrations expected. For example,
    // "display_from_the_feed" gives a sheet while the status is undetermined, but one registration
    // and no sheet once authorized.
    const std::vector<Case> cases{
        {"display_after_first_job_ad", S::notDetermined, false, 0},
        {"display_after_first_job_ad", S::authorized, false, 0},
        {"disabled", S::notDetermined, true, 0},
        {std::nullopt, S::notDetermined, true, 0},
        {"display_from_the_feed", S::notDetermined, true, 0},
        {"display_from_the_feed", S::authorized, false, 1},
        {"disabled", S::denied, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant.value_or("<no variant>"));
        // The counter belongs to the fixture and outlives a case, so the one registration of the
        // sixth row would otherwise be counted in the seventh.
        registrations = 0;
        useVariant(c.variant);
        answerStatus(c.status);
        auto container = makeContainer();
        container->feedAppeared();
        mainQueue.advance(0.29);
        EXPECT_EQ(container->notificationSheet.get(), nullptr) << "nothing before 0.3 seconds";
        // 0.29 + 0.02 = 0.31 seconds, just past the 0.3 second delay, so the two checks enclose
        // the moment the sheet may appear.
        mainQueue.advance(0.02);
        EXPECT_EQ(container->notificationSheet.get() != nullptr, c.sheet);
        EXPECT_EQ(registrations, c.registrations);
    }
}

TEST_F(FeedContainerTest, AJobAdLinkOpensItsDetailsFromTheFeedAndARejectedOneNothing) {
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    // Takes a real advertisement from the local platform, so that its id can be fetched again
    // through the link.
    const auto page = shelltest::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(page && !page->jobAds.empty());
    const auto jobAd = page->jobAds.front();

    auto noStart = env().sessionManager->sessionSubject.value().state.profile().value();
    noStart.searchCriteria.startAt.reset();
    publish(noStart);
    // Made after the locked profile was published, the container must take its screen from the
    // session's current value.
    auto container = makeContainer();
    ASSERT_NE(container->screen.get()->wall(), nullptr);

    std::vector<FeedContainerViewModel::Navigation> asked;
    auto subscription = container->navigation.sink([&](const FeedContainerViewModel::Navigation& n) { asked.push_back(n); });
    // The unknown id goes first: if its failure ended the listening to links, the valid one after
    // it would give nothing.
    env().router->navigate(kestrova::NavigationAction::jobAd(*foundation::UUID::fromString("00000000-0000-4000-8000-00000000dead")));
    env().router->navigate(kestrova::NavigationAction::jobAd(jobAd.id));
    ASSERT_TRUE(mainQueue.runUntil([&] { return !asked.empty(); }, 60));
    // The wait above ends at the first navigation. Both answers must be in and the queue drained
    // before counting, or a late second navigation would be missed.
    ASSERT_TRUE(platform.server().waitForAnswers("/kestrova.mobile.v1/MobileService/GetJobAd", 2, std::chrono::seconds(60)));
    mainQueue.runUntilIdle();
    ASSERT_EQ(asked.size(), 1u) << "the rejected link gives nothing, even while the wall is shown";
    const auto* data = asked[0].jobDetailData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->jobAd.id, jobAd.id);
    EXPECT_EQ(data->displayContext, kestrova::JobDetailsDisplayContext::feed);
}

TEST_F(FeedContainerTest, TheWallShowsUnderTheHeaderAndTheHomeFeedsRequestsPassThrough) {
    auto profile = shelltest::signInDemoStudent(env(), platform, mainQueue);
    // Only the local copy loses its contract types, which is enough to lock the feed.
    profile.searchCriteria.contractTypes.clear();
    publish(profile);
    auto container = makeContainer();
    std::vector<FeedContainerViewModel::Navigation> asked;
    auto subscription = container->navigation.sink([&](const FeedContainerViewModel::Navigation& n) { asked.push_back(n); });
    show(views::Node(kestrova::FeedContainerView{}).environmentObject(container));
    EXPECT_TRUE(driver.exists("feed")) << driver.screenText();
    EXPECT_TRUE(driver.findText("Jobs").has_value()) << "the header's title";
    EXPECT_EQ(screenViews(), std::vector<std::string>{"feed_locked"});

    // Signing in again brings back the complete criteria, and the container already on screen must
    // swap the wall for the home feed.
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    const auto home = container->screen.get()->feed();
    ASSERT_TRUE(home);
    driver.settle();
    EXPECT_FALSE(driver.exists("feed")) << "the home feed took the wall's place";
    EXPECT_EQ(screenViews(), (std::vector<std::string>{"feed_locked", "feed"}));
    // Sent by the home feed but heard on the container's own navigation, which shows that the
    // container passes it on.
    home->navigateForTesting(FeedContainerViewModel::Navigation::shortlistEnabled());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], FeedContainerViewModel::Navigation::shortlistEnabled());
}

TEST_F(FeedContainerTest, WhatItOwnsAndItsListenersDoNotKeepItAlive) {
    // The tab container alone owns it: neither its home feed nor a listener of its navigation may.
    useVariant("display_from_the_feed");
    answerStatus(notifications::UNAuthorizationStatus::notDetermined);
    auto container = makeContainer();
    container->feedAppeared();
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    // One second is well past the 0.3 second delay, so the container also has a sheet when its
    // release is tested.
    mainQueue.advance(1);
    mainQueue.runUntilIdle();
    const auto home = container->screen.get()->feed();
    ASSERT_TRUE(home);
    ASSERT_TRUE(container->notificationSheet.get()) << "the pre-prompt is up";
    int asked = 0;
    auto subscription = container->navigation.sink([&](const FeedContainerViewModel::Navigation&) { ++asked; });

    const std::weak_ptr<FeedContainerViewModel> weak = container;
    // Drops the test's own strong reference. With the home feed, the sheet and the subscription
    // still around, a strong capture in any of them would keep the weak pointer from expiring.
    container.reset();
    EXPECT_TRUE(weak.expired()) << "something the container made holds it";
    home->navigateForTesting(FeedContainerViewModel::Navigation::shortlistEnabled());
    EXPECT_EQ(asked, 1) << "a listener still hears the home feed it was given";
}
