// The locked feed wall and the school partnership sheet, driven on screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ABTesting/ABTesting.h"
#include "JobService/JobService.h"
#include "NavigationRouter/NavigationRouter.h"
#include "UserProfileService/UserProfileService.h"
#include "app/feed/FeedWallView.h"
#include "app/shell/AppSeams.h"
#include "app/shell/MainCoordinator.h"
#include "platform/reactive/Empty.h"
#include "services/Services/Services.h"
#include "tests/app/feed/FeedCardsTestSupport.h"

using kestrova::FeedWallView;
using kestrova::FeedWallViewModel;
using kestrova::NavigationAction;

namespace {

class LockedWallTest : public feedtest::FeedScreenTest {};

}  // namespace

TEST_F(LockedWallTest, TheButtonTracksThenOpensTheCriteriaFlowOnEveryTap) {
    std::vector<std::string> order;
    auto subscription = env().router->action().sink([&](const NavigationAction& action) {
        order.push_back("navigate " + action.description() + " after " +
                        std::to_string(tracking->named("feed_locked_search_criteria").size()) + " event(s)");
        EXPECT_EQ(action.searchCriteriaSource(), kestrova::SearchCriteriaCompletionSource::feedLocked);
    });
    show(views::Node(FeedWallView{FeedWallViewModel()}));
    EXPECT_TRUE(driver.findText("Your feed is waiting for you").has_value());
    EXPECT_TRUE(driver.findText("Tell us what you are looking for and we will show you offers that match.").has_value());

    const auto button = driver.get("feed");
    EXPECT_NE(button.text().find("Complete my search criteria"), std::string::npos) << button.text();
    driver.tap(button);
    driver.tap(driver.get("feed"));
    ASSERT_EQ(order.size(), 2u);
    EXPECT_NE(order[0].find("after 1 event"), std::string::npos) << order[0];
    EXPECT_NE(order[1].find("after 2 event"), std::string::npos) << order[1];
    const auto events = tracking->named("feed_locked_search_criteria");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(feedtest::field(events[0], "card_type"), " ");
    EXPECT_TRUE(driver.exists("feed")) << "the wall stays as it is after a tap";
}

TEST_F(LockedWallTest, EveryAppearanceOfTheWallIsAScreenView) {
    const FeedWallViewModel model;
    show(views::Node(FeedWallView{model}));
    hide();
    show(views::Node(FeedWallView{model}));
    EXPECT_EQ(screenViews(), (std::vector<std::string>{"feed_locked", "feed_locked"}));
}

TEST_F(LockedWallTest, TheSchoolPartnershipSheetOpensOnEachRequestAndItsCloseButtonDismissesIt) {
    // No student is signed in: the jobs tab's refreshes would be rejected and raise the
    // expired-session alert, and its push offer would come up after 0.3 seconds.
    env().services->userProfile.syncInnoTests = [] { return reactive::Empty<reactive::Unit>().eraseToAnyPublisher(); };
    env().services->jobs.syncSavedJobads = [] { return reactive::Empty<reactive::Unit>().eraseToAnyPublisher(); };
    kestrova::Variant later;
    later.name = "display_after_first_job_ad";
    *env().abTesting = kestrova::ABTesting::mock({}, {{kestrova::ABTesting::Key::pushNotificationPrompt, later}}, nullptr);
    // As the app coordinator has them before any flow starts.
    kestrova::installAppSeams();
    auto main = kestrova::MainCoordinator::make(nav, window, kestrova::HomeViewContainerViewModel::TabIndex::home);
    main->start();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    driver.settle();
    tracking->clear();

    // A logo the server does not have: the placeholder stays in its place.
    const auto logo = *foundation::URL::fromString(platform.url("/logos/missing-school.png"));
    main->presentSchoolPartnership(logo, "Université de Lyon");
    driver.settle();
    ASSERT_NE(nav->presentedViewController(), nullptr);
    EXPECT_TRUE(driver.exists("enhanced_explanation_title"));
    EXPECT_TRUE(driver.findText("Kestrova featuring Université de Lyon").has_value()) << driver.screenText();
    EXPECT_NE(driver.get("enhanced_explanation_message").text().find("Your school shares"), std::string::npos);
    EXPECT_EQ(screenViews(), std::vector<std::string>{"univ_partnership"});
    EXPECT_NE(driver.dump().find("school_placeholder"), std::string::npos);

    driver.tap(driver.get("enhanced_explanation_close_button"));
    driver.settle();
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_FALSE(driver.exists("enhanced_explanation_title"));
    EXPECT_EQ(screenViews().size(), 1u) << "closing sends no further screen view";

    main->presentSchoolPartnership(logo, "Université de Lyon");
    driver.settle();
    EXPECT_TRUE(driver.exists("enhanced_explanation_title")) << "nothing records that it was seen";
    EXPECT_EQ(screenViews().size(), 2u);
}
