// The shortlist-enabled sheet: its cards as the profile and the push authorisation say, the
// notification switch's permission request, the screen's tracking across appearances, and its
// flow: the add-experience flow inside the sheet and the one end told to the owner.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/NotificationSystem.h"
#include "app/core/ScreenHosting.h"
#include "app/shortlist/ShortlistEnabledCoordinator.h"
#include "app/shortlist/ShortlistEnabledView.h"
#include "app/shortlist/ShortlistEnabledViewModel.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "platform/reactive/Just.h"
#include "platform/views/HostingController.h"
#include "tests/app/shortlist/OptinTestSupport.h"

namespace {

using kestrova::NotificationSystem;
using kestrova::ShortlistEnabledCoordinator;
using kestrova::ShortlistEnabledViewModel;
using notifications::UNAuthorizationStatus;
using namespace optintest;

// These keys go to the driver as they are, without localized(), so the lookups do not depend on
// translated wording.
constexpr const char* kAddExperience = "shortlist_enabled_view_experience_not_filled_card_button_title";
constexpr const char* kNotificationToggle = "shortlist_enabled_view_notification_not_activated_card_toggle_title";

class ShortlistEnabledTest : public OptinTest {
protected:
    // The system's push authorisation as the test sets it, and whether a prompt grants it.
    void useNotifications(UNAuthorizationStatus status, bool grants) {
        // One status value is shared by both closures below. With notDetermined and a grant, the
        // first read gives notDetermined, the request writes authorized, and the next read gives
        // authorized, as a real prompt would leave things.
        systemStatus = std::make_shared<UNAuthorizationStatus>(status);
        kestrova::UserNotificationCenter center;
        auto current = systemStatus;
        // The value is read when the function is called, not when it is captured; otherwise a
        // later grant would stay unseen.
        center.getNotificationAuthorizationStatus = [current] { return reactive::Just<UNAuthorizationStatus>(*current).eraseToAnyPublisher(); };
        center.requestAuthorization = [current, grants](notifications::UNAuthorizationOptions) {
            *current = grants ? UNAuthorizationStatus::authorized : UNAuthorizationStatus::denied;
            // A refusal is published as the value false and not as an error, so the caller has to
            // look at the value.
            return reactive::Just<bool>(grants).setFailureType<foundation::NSError>();
        };
        env().notification = std::make_shared<NotificationSystem>(center);
        auto application = std::make_shared<kestrova::UIApplicationClient>();
        // The counters are shared pointers captured by value, so the client kept in the
        // environment never points into the fixture.
        auto registered = registrations;
        application->registerForRemoteNotification = [registered] { ++*registered; };
        // Every address is reported as one that can be opened, so the way to the settings is not
        // cut short before openURL, where the visit is counted.
        application->canOpenURL = [](const foundation::URL&) { return true; };
        auto opened = settingsOpened;
        application->openURL = [opened](const foundation::URL&) { ++*opened; };
        env().application = application;
    }
    std::vector<std::string> approvals() { return eventNames("notification_approval", "status"); }
    std::size_t countOf(const std::string& screen) {
        std::size_t count = 0;
        for (const auto& name : screenViews()) count += name == screen ? 1 : 0;
        return count;
    }

    std::shared_ptr<UNAuthorizationStatus> systemStatus;
    std::shared_ptr<int> registrations = std::make_shared<int>(0);
    std::shared_ptr<int> settingsOpened = std::make_shared<int>(0);
};

TEST_F(ShortlistEnabledTest, TheCardsFollowTheProfileAndTheAuthorisation) {
    auto profile = signInAs(kDemoEmail);
    // Kept before the list is cleared, to be given back later as the experience added meanwhile.
    const auto experiences = profile.experiences;
    profile.experiences.clear();
    signIn(profile);
    // The model is created after this call in each test, so it meets the replaced clients from the
    // start.
    useNotifications(UNAuthorizationStatus::notDetermined, true);
    auto model = std::make_shared<ShortlistEnabledViewModel>();
    show(kestrova::screenContainer<kestrova::ShortlistEnabledViewContainer>(model));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("shortlist_enabled_notification_not_activated_card"); }));

    for (const char* card : {"shortlist_enabled_visibility_card", "shortlist_enabled_experience_not_filled_card",
                             "shortlist_enabled_interested_on_job_card", kAddExperience, kNotificationToggle}) {
        EXPECT_TRUE(driver.exists(card)) << card;
    }
    // Here both the experience and the permission are missing. The tests below lack just one of
    // the two and expect the same context, so one gap is enough for it.
    EXPECT_EQ(eventNames("screen_viewed", "context"), std::vector<std::string>{"missing_info"});
    EXPECT_TRUE(congratulationShown());

    // An experience added meanwhile fills the card in place.
    profile.experiences = experiences;
    // Signing in again publishes the changed profile to the model already on screen; no new model
    // or screen is made.
    signIn(profile);
    driver.settle();
    EXPECT_TRUE(driver.exists("shortlist_enabled_experience_filled_card"));
    EXPECT_FALSE(driver.exists(kAddExperience));

    // The switch asks the system; a grant turns the card, registers and is tracked once.
    driver.toggle(driver.get(kNotificationToggle));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("shortlist_enabled_notification_activated_card"); }));
    EXPECT_FALSE(driver.exists(kNotificationToggle));
    EXPECT_EQ(approvals(), std::vector<std::string>{"accepted"});
    // The grant must also lead to exactly one registration for remote notifications, not just to a
    // different card.
    EXPECT_EQ(*registrations, 1);
}

TEST_F(ShortlistEnabledTest, ARefusedPermissionOpensTheSettingsAndTheSwitchGoesBackOff) {
    signInAs(kDemoEmail);
    // The permission is already denied before the switch is touched, so the way forward is the
    // settings and not a prompt.
    useNotifications(UNAuthorizationStatus::denied, false);
    auto model = std::make_shared<ShortlistEnabledViewModel>();
    show(kestrova::screenContainer<kestrova::ShortlistEnabledViewContainer>(model));
    ASSERT_TRUE(waitUntil([&] { return driver.exists(kNotificationToggle); }));
    EXPECT_EQ(eventNames("screen_viewed", "context"), std::vector<std::string>{"missing_info"});

    driver.toggle(driver.get(kNotificationToggle));
    ASSERT_TRUE(waitUntil([&] { return *settingsOpened == 1; }));
    // The system status is still denied, so a switch left on would claim a permission that the
    // student does not have.
    EXPECT_FALSE(model->notificationCardViewModel->isPushEnabled.get());
    EXPECT_TRUE(approvals().empty());
    EXPECT_TRUE(driver.exists("shortlist_enabled_notification_not_activated_card"));
}

TEST_F(ShortlistEnabledTest, EachAppearanceReplacesTheTrackingSoOneChangeIsTrackedOnce) {
    auto profile = signInAs(kDemoEmail);
    useNotifications(UNAuthorizationStatus::authorized, true);
    auto model = std::make_shared<ShortlistEnabledViewModel>();
    // Called directly, without a screen, so the number of appearances is under the test's control.
    model->trackScreenView();
    ASSERT_TRUE(waitUntil([&] { return countOf("became_shortlistable") == 1; }));
    model->trackScreenView();  // shown a second time (back from the add-experience flow)
    ASSERT_TRUE(waitUntil([&] { return countOf("became_shortlistable") == 2; }));
    EXPECT_EQ(eventNames("screen_viewed", "context"), (std::vector<std::string>{"complete", "complete"}));

    // The count goes from two to three. Had the first appearance's subscription survived the
    // second one, this single change would be tracked twice and give four.
    profile.experiences.clear();
    signIn(profile);
    // Waits for at least three, settles, and only then asks for exactly three, so a surplus view
    // that arrives late is still caught.
    ASSERT_TRUE(waitUntil([&] { return countOf("became_shortlistable") >= 3; }));
    driver.settle();
    EXPECT_EQ(countOf("became_shortlistable"), 3u) << "one profile change, one screen view";
    EXPECT_EQ(eventNames("screen_viewed", "context").back(), "missing_info");
}

class ShortlistEnabledFlowTest : public ShortlistEnabledTest {
protected:
    void startFlow() {
        root = views::UIHostingController::make(views::TextVerbatim("Root"));
        showScreen(root);
        // The handler runs on the fixture's own counter, so an end told twice shows up as two.
        flow = kestrova::makeShortlistEnabledFlow(nav, window, [this](kestrova::Coordinator&) { ++ends; });
        flow->start();
        // A fatal failure in this helper leaves only the helper, and the calling test goes on.
        ASSERT_TRUE(waitUntil([&] { return driver.exists("shortlist_enabled_visibility_card"); }));
        // The flow brings its own navigation controller and presents it as the sheet, which keeps
        // its screens apart from the owner's stack.
        EXPECT_EQ(nav->presentedViewController(), flow->flowNavigationController);
    }

    std::shared_ptr<views::UIHostingController> root;
    std::shared_ptr<ShortlistEnabledCoordinator> flow;
    int ends = 0;
};

TEST_F(ShortlistEnabledFlowTest, TheCloseButtonEndsTheFlowOnceAfterTheDismissal) {
    signInAs(kDemoEmail);
    startFlow();
    driver.tap(driver.get("close"));
    ASSERT_TRUE(waitUntil([&] { return ends > 0; }));
    EXPECT_EQ(ends, 1);
    // The sheet is already gone when the end has been told, so an owner may present something else
    // from its handler.
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

TEST_F(ShortlistEnabledFlowTest, ASwipeDownEndsTheFlowOnce) {
    signInAs(kDemoEmail);
    startFlow();
    // A swipe runs no button action, so the end has to come from the dismissal itself.
    driver.dismissSheet();
    ASSERT_TRUE(waitUntil([&] { return ends > 0; }));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

TEST_F(ShortlistEnabledFlowTest, AddingAnExperienceRunsInsideTheSheet) {
    auto profile = signInAs(kDemoEmail);
    // Without experiences the card offers the button that starts the add flow.
    profile.experiences.clear();
    signIn(profile);
    startFlow();
    driver.tap(driver.get(kAddExperience));
    EXPECT_EQ(flow->flowNavigationController->viewControllers().size(), 2u) << "the add screen is pushed in the sheet";
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "the owner's stack is untouched";
    // The add flow is held as a child for as long as it runs; going back must remove it again.
    EXPECT_EQ(flow->childCoordinators.size(), 1u);

    driver.back();
    ASSERT_TRUE(waitUntil([&] { return flow->childCoordinators.empty(); }));
    EXPECT_EQ(flow->flowNavigationController->viewControllers().size(), 1u);
    // The end of the child is not the end of the sheet: the owner has heard nothing, and the sheet
    // is back on its first screen.
    EXPECT_EQ(ends, 0);
}

}  // namespace
