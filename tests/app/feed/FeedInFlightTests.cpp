// The feed while a card's action is on its way: a refresh made before the server took the action
// does not bring the card back as untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "app/feed/HomeFeedView.h"
#include "app/core/Localized.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/jobs/JobAdSaveManager.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "platform/http/Request.h"
#include "services/Services/Services.h"
#include "tests/app/feed/FeedCardsTestSupport.h"
#include "tests/support/HeldAnswer.h"
#include "tests/support/ToldOnce.h"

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

// Two saves on the feed, one swiped while the other's tries are still out, every try of each cut:
// she is told once, in one notice that speaks of both, and nothing follows it.
TEST_F(FeedInFlightTest, TwoSavesWhoseEveryTryWasLostAreToldInOneNotice) {
    const std::string save = "/kestrova.mobile.v1/MobileService/SaveJobAd";
    const auto several = kestrova::localized("job_actions_may_not_be_saved_after_read_several_message");
    ASSERT_TRUE(waitUntil([&] { return model->contentState->kind() == FeedCase::content; }, 60));
    const auto first = model->feedBuilderForTesting()->jobAds[0];
    const auto second = model->feedBuilderForTesting()->jobAds[1];
    platform.server().injectFault({.path = save, .count = 8, .cutConnection = true});
    driver.swipe(firstCard(), "right");
    driver.advance(0.5);
    ASSERT_TRUE(platform.server().waitForArrivals(save, 1, std::chrono::seconds(30)));
    driver.swipe(firstCard(), "right");
    driver.advance(0.5);
    ASSERT_TRUE(platform.server().waitForArrivals(save, 2, std::chrono::seconds(30)));

    std::vector<std::string> told;
    const auto noteTold = [&] {
        const auto message = driver.topLayer().message;
        if (!message.empty() && (told.empty() || told.back() != message)) told.push_back(message);
    };
    ASSERT_TRUE(waitThroughTries([&] {
        noteTold();
        return !manager->hasActionOnItsWay(first.id) && !manager->hasActionOnItsWay(second.id) &&
               driver.topLayer().message == several;
    })) << "told: " << ::testing::PrintToString(told);
    EXPECT_EQ(platform.server().requests(save).size(), 8u);
    ASSERT_TRUE(testsupport::answerTheNoticeOnce(driver, mainQueue, several));
    // Past the windows both are made again, answered this time: nothing more is told.
    auto& writes = kestrova::WritesOnTheirWay::shared();
    mainQueue.advance(2 * http::kDefaultTimeoutInterval + 1);
    ASSERT_TRUE(waitThroughTries([&] {
        noteTold();
        return !writes.view("jobAd:" + first.id.uuidString()).unsettled && !writes.view("jobAd:" + second.id.uuidString()).unsettled;
    }, 60));
    noteTold();
    EXPECT_EQ(driver.topLayer().message, "") << driver.screenText();
    // The first one's notice may be up alone a moment before the second folds into it; it is the
    // one notice all the same.
    const auto one = kestrova::localized("job_actions_may_not_be_saved_after_read_message");
    if (told.size() == 2) {
        EXPECT_EQ(told.front(), one);
    }
    EXPECT_EQ(told.back(), several) << ::testing::PrintToString(told);
    EXPECT_LE(told.size(), 2u) << ::testing::PrintToString(told);
}
