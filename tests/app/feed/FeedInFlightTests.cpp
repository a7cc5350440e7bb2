// The feed while a card's action is on its way: a refresh made before the server took the action
// does not bring the card back as untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "JobService/JobService.h"
#include "app/feed/HomeFeedView.h"
#include "app/jobs/JobAdSaveManager.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "services/Services/Services.h"
#include "tests/app/feed/FeedCardsTestSupport.h"
#include "tests/support/HeldAnswer.h"

using kestrova::HomeViewModel;
using testsupport::HeldAnswer;

namespace {

using FeedCase = kestrova::HomeViewModel::ContentState::Case;

class FeedInFlightTest : public feedtest::FeedScreenTest {
protected:
    FeedInFlightTest() {
        // The explanations were read before: each swipe acts at once.
        env().userDefaults->setBool(true, kestrova::KeyValueStorage::Key::swipeLikeExplaned);
        env().userDefaults->setBool(true, kestrova::KeyValueStorage::Key::swipeDeleteExplaned);
        model = std::make_shared<HomeViewModel>(manager, reactive::PassthroughSubject<kestrova::FeedContainerViewModel::Navigation>());
        show(views::Node(kestrova::HomeViewContainer{}).environmentObject(model).environmentObject(style));
    }
    views::Element firstCard() {
        for (const auto& element : driver.elements())
            if (element.identifier() == "jobad_card_view_cell") return element;
        throw views::DriverError("no card on screen:\n" + driver.screenText());
    }
    bool feedHolds(const foundation::UUID& id) const { return model->feedBuilderForTesting()->jobAds.contains(id); }

    kestrova::UserProfile profile = shelltest::signInDemoStudent(env(), platform, mainQueue);
    std::shared_ptr<kestrova::JobAdSaveManager> manager = std::make_shared<kestrova::JobAdSaveManager>();
    std::shared_ptr<HomeViewModel> model;
    std::shared_ptr<kestrova::FeedContainerView::NavigationViewStyleState> style =
        std::make_shared<kestrova::FeedContainerView::NavigationViewStyleState>();
};

}  // namespace

TEST_F(FeedInFlightTest, ARefreshWhileASwipeIsOnItsWayLeavesTheCardOut) {
    struct Swipe {
        const char* direction;
        const char* path;
        bool savedAfter;
    };
    for (const auto& swipe : {Swipe{"right", "/kestrova.mobile.v1/MobileService/SaveJobAd", true},
                              Swipe{"left", "/kestrova.mobile.v1/MobileService/DismissJobAd", false}}) {
        SCOPED_TRACE(swipe.direction);
        ASSERT_TRUE(waitUntil([&] { return model->contentState->kind() == FeedCase::content; }, 60));
        const auto first = model->feedBuilderForTesting()->jobAds[0];
        HeldAnswer action(platform.server(), {.path = swipe.path});
        driver.swipe(firstCard(), swipe.direction);
        driver.advance(0.5);
        ASSERT_TRUE(action.waitUntilHeld());
        ASSERT_FALSE(feedHolds(first.id));

        // The refreshed page is made while the server has not taken the action: it holds the card.
        const auto feedsBefore = platform.server().requests(shelltest::kGetAdFeed).size();
        driver.pullToRefresh();
        ASSERT_TRUE(platform.server().waitForAnswers(shelltest::kGetAdFeed, feedsBefore + 1, std::chrono::seconds(60)));
        ASSERT_TRUE(waitUntil([&] { return !model->isRefreshing.get(); }, 60));
        EXPECT_FALSE(feedHolds(first.id)) << "the card whose action is on its way stays out";

        ASSERT_TRUE(action.release());
        ASSERT_TRUE(platform.server().waitForAnswers(swipe.path, 1, std::chrono::seconds(60)));
        mainQueue.runUntilIdle();
        EXPECT_FALSE(feedHolds(first.id));
        const auto saved = testsupport::awaitOnMainQueue(env().services->jobs.listSavedJobs(std::nullopt), mainQueue);
        ASSERT_TRUE(saved);
        const bool listed = std::any_of(saved->jobAds.begin(), saved->jobAds.end(),
                                        [&](const kestrova::JobAdModel& ad) { return ad.id == first.id; });
        EXPECT_EQ(listed, swipe.savedAfter);
    }
}
