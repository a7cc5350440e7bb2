// The home feed's invitation to the Orlenna online test: placed from the online-test results as
// they arrive, and a tap opens the test over the tabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NavigationRouter/NavigationRouter.h"
#include "UserProfileService/InnoTestsResult.h"
#include "app/feed/HomeFeedView.h"
#include "app/jobs/JobAdSaveManager.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "services/Services/Services.h"
#include "tests/app/feed/FeedCardsTestSupport.h"

namespace {

using kestrova::InnoTest;
using kestrova::InnoTestsResult;
using kestrova::OrlennaState;
using kestrova::TavinState;
using Case = kestrova::HomeViewModel::ContentState::Case;

using shelltest::kGetAdFeed;
constexpr const char* kTakeTheTest = "Take the test";

kestrova::OrlennaResult taken() {
    return {{{"Autonomy", 72}}, kestrova::ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(1'767'225'600)),
            *foundation::URL::fromString("https://tests.kestrova.test/orlenna")};
}

class OnlineTestFeedCardTest : public feedtest::FeedScreenTest {
protected:
    OnlineTestFeedCardTest() {
        // The results as the profile service publishes them, set by each test.
        env().services->userProfile.innoTestsResult = results.eraseToAnyPublisher();
        env().router->action().sink([this](const kestrova::NavigationAction& action) { actions.push_back(action); }).store(subscriptions);
    }
    void showFeed() {
        model = std::make_shared<kestrova::HomeViewModel>(std::make_shared<kestrova::JobAdSaveManager>(),
                                                          reactive::PassthroughSubject<kestrova::FeedContainerViewModel::Navigation>());
        show(views::Node(kestrova::HomeViewContainer{}).environmentObject(model).environmentObject(style));
        ASSERT_TRUE(waitUntil([&] { return model->contentState->kind() == Case::content && !platform.server().requests(kGetAdFeed).empty(); }, 60));
    }
    // Once the results sent so far have reached the screen, scrolling down the first page as a
    // person would (the card comes after the first job ads), then back to the top. The card is
    // placed among the first page's rows: once the next page is asked for, it would have been seen,
    // and the rest of the feed is not scrolled through.
    bool cardShown() {
        mainQueue.runUntilIdle();
        driver.settle();
        const auto pages = platform.server().requests(kGetAdFeed).size();
        const auto onTheFirstPage = [&] { return platform.server().requests(kGetAdFeed).size() == pages; };
        bool found = driver.findText(kTakeTheTest).has_value();
        while (!found && onTheFirstPage() && scroll("down")) found = driver.findText(kTakeTheTest).has_value();
        while (scroll("up")) {
        }
        return found;
    }
    // Waits, with a deadline, until the card is shown or not as `shown` says. The results reach the
    // feed on the main queue, and only together with the notification status, which the system
    // answers from a queue of its own: on a busy machine that answer may still be on its way.
    bool cardComesTo(bool shown) {
        return waitUntil([&] { return cardShown() == shown; }, 30);
    }
    // False at the end of the list.
    bool scroll(const char* direction) {
        try {
            driver.scroll(direction);
            return true;
        } catch (const views::DriverError&) {
            return false;
        }
    }

    kestrova::UserProfile profile = shelltest::signInDemoStudent(env(), platform, mainQueue);
    reactive::CurrentValueSubject<std::optional<InnoTestsResult>, reactive::Never> results{std::nullopt};
    std::shared_ptr<kestrova::HomeViewModel> model;
    std::shared_ptr<kestrova::FeedContainerView::NavigationViewStyleState> style =
        std::make_shared<kestrova::FeedContainerView::NavigationViewStyleState>();
    std::vector<kestrova::NavigationAction> actions;
    reactive::SubscriptionBag subscriptions;
};

}  // namespace

TEST_F(OnlineTestFeedCardTest, TheCardFollowsTheOrlennaStateOfTheResults) {
    struct Step {
        const char* name;
        std::optional<InnoTestsResult> result;
        bool shown;
    };
    // One feed, the results changing under it, as a test taken or a school's settings would.
    const std::vector<Step> steps{
        {"results not loaded yet", std::nullopt, false},
        {"Orlenna not taken", InnoTestsResult{OrlennaState::empty(), TavinState::disabled()}, true},
        {"Orlenna taken", InnoTestsResult{OrlennaState::result(taken()), TavinState::empty()}, false},
        {"Orlenna offered again", InnoTestsResult{OrlennaState::empty(), TavinState::empty()}, true},
        {"Orlenna disabled, Tavin not taken", InnoTestsResult{OrlennaState::disabled(), TavinState::empty()}, false},
    };
    showFeed();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        results.send(step.result);
        EXPECT_TRUE(cardComesTo(step.shown))
            << (step.shown ? "the card did not show\n" : "the card stayed\n") << driver.dump();
    }
}

TEST_F(OnlineTestFeedCardTest, ATapOpensTheOrlennaTestOverTheTabsAndTheCardCountsItsDisplayOnce) {
    results.send(InnoTestsResult{OrlennaState::empty(), TavinState::empty()});
    showFeed();
    ASSERT_TRUE(cardComesTo(true)) << driver.dump();
    driver.scroll("down");
    driver.tap(*driver.findText(kTakeTheTest));
    ASSERT_TRUE(waitUntil([&] { return actions.size() == 1; }));
    EXPECT_EQ(actions[0], kestrova::NavigationAction::innoTests(InnoTest::orlenna(InnoTest::Destination::test), false));
    const auto clicks = tracking->named("inno_test_clicked");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(feedtest::field(clicks[0], "context"), "feed");

    // Scrolled away and back, or the feed rebuilt for another reason: the same card, counted once.
    results.send(InnoTestsResult{OrlennaState::empty(), TavinState::disabled()});
    ASSERT_TRUE(cardComesTo(true));
    const auto displays = cardTypes("feed_card_display");
    EXPECT_EQ(std::count(displays.begin(), displays.end(), "orlenna"), 1);
}
