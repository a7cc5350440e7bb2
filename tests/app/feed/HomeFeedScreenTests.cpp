#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/feed/HomeFeedView.h"
#include "app/myjobs/JobAdSaveManager.h"
#include "clients/Localization/Localization.h"
#include "tests/app/feed/FeedCardsTestSupport.h"

using kestrova::HomeViewModel;
using Case = HomeViewModel::ContentState::Case;

namespace {

constexpr const char* kGetAdFeed = "/kestrova.mobile.v1/MobileService/GetAdFeed";

class HomeFeedScreenTest : public feedtest::FeedScreenTest {
protected:
    // The model is made on first showing, after any fault the test arms.
    void showFeed() {
        if (!model) {
            model = std::make_shared<HomeViewModel>(std::make_shared<kestrova::JobAdSaveManager>(),
                                                    reactive::PassthroughSubject<kestrova::FeedContainerViewModel::Navigation>());
        }
        show(views::Node(kestrova::HomeViewContainer{})
                 .environmentObject(model)
                 .environmentObject(style));
    }
    // Until the screen shows `kind` and `answers` feed requests were answered.
    void waitFor(Case kind, std::size_t answers) {
        ASSERT_TRUE(mainQueue.runUntil([&] {
            driver.settle();
            return model->contentState->kind() == kind && platform.server().requests(kGetAdFeed).size() == answers;
        }, 60));
        mainQueue.runUntilIdle();
        driver.settle();
    }
    bool placeholdersShown() {
        for (const auto& element : driver.elements())
            if (element.isRedacted()) return true;
        return false;
    }

    kestrova::UserProfile profile = shelltest::signInDemoStudent(env(), platform, mainQueue);
    std::shared_ptr<HomeViewModel> model;
    std::shared_ptr<kestrova::FeedContainerView::NavigationViewStyleState> style =
        std::make_shared<kestrova::FeedContainerView::NavigationViewStyleState>();
};

}  // namespace

TEST_F(HomeFeedScreenTest, AFailedFirstPageShowsTheErrorAndItsRetryReloads) {
    platform.server().injectFault({.path = kGetAdFeed, .status = 500});
    showFeed();
    waitFor(Case::error, 1);
    EXPECT_TRUE(driver.exists(HomeViewModel::errorBanner().message));
    EXPECT_FALSE(placeholdersShown());

    const auto reload = env().localization->localize("reload_button_title");
    driver.tap(driver.get(reload));
    EXPECT_EQ(model->contentState->kind(), Case::loading);
    waitFor(Case::content, 2);
    EXPECT_FALSE(driver.exists(reload));
}

TEST_F(HomeFeedScreenTest, PullingTheListRefreshesTheFirstPage) {
    showFeed();
    waitFor(Case::content, 1);
    driver.pullToRefresh();
    EXPECT_TRUE(model->isRefreshing.get());
    EXPECT_EQ(tracking->named("pull_to_refresh").size(), 1u);
    ASSERT_TRUE(mainQueue.runUntil([&] {
        driver.settle();
        return !model->isRefreshing.get();
    }, 60));
    EXPECT_EQ(platform.server().requests(kGetAdFeed).size(), 2u);
    EXPECT_EQ(model->contentState->kind(), Case::content);
}

TEST_F(HomeFeedScreenTest, ComingBackSendsTheScreenViewAgainAndShowsWhatChangedMeanwhile) {
    showFeed();
    waitFor(Case::content, 1);
    EXPECT_EQ(screenViews(), std::vector<std::string>{"feed"});
    hide();
    EXPECT_FALSE(model->isVisisble);
    model->feedBuilder->allJobAdsDeletedSubject.send();  // a reload while job details is open
    EXPECT_EQ(model->contentState->kind(), Case::content);
    showFeed();
    EXPECT_EQ(screenViews(), (std::vector<std::string>{"feed", "feed"}));
    EXPECT_TRUE(model->isVisisble);
    EXPECT_EQ(model->contentState->kind(), Case::loading) << "the pending reload shows at once";
    waitFor(Case::content, 2);
}
