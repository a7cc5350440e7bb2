// The onboarding flow on the app's one navigation controller: the goal screen replaces whatever
// the stack held, the criteria flow replaces the goal screen and is the only child while it runs,
// and its end hands over to the main flow on the home tab. The root coordinator starts it after a
// launch that finds it due and after an e-mail validation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ABTesting/ABTesting.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "app/criteria/SearchCriteriaCoordinator.h"
#include "app/onboarding/OnBoardingCoordinator.h"
#include "app/shell/AppCoordinator.h"
#include "app/shell/MainCoordinator.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "platform/views/Primitives.h"
#include "tests/support/SignedInScreenFixture.h"

namespace {

using kestrova::OnBoardingCoordinator;
using kestrova::SearchCriteriaCoordinator;

constexpr const char* kGoalSavePath = "/kestrova.mobile.v2/MobileService/SetUniversalJourneyStatus";
// Subscribed to job alerts and opted in to shortlists: the criteria flow ends with its start date.
constexpr const char* kCriteriaEmail = "criteria@kestrova.test";

class FinishRecorder {
public:
    void onBoardingCoordinatorDidFinish(OnBoardingCoordinator&) { ++finished; }
    int finished = 0;
};

class OnboardingCoordinatorTest : public testsupport::SignedInScreenTest {
protected:
    OnboardingCoordinatorTest() {
        kestrova::NetworkKit::setConfiguration(kestrova::NetworkConfiguration::staging());
        env().abTesting = std::make_shared<kestrova::ABTesting>(kestrova::ABTesting::disabled());
    }
    ~OnboardingCoordinatorTest() override { window->setRootViewController(nullptr); }

    void tapId(const std::string& id) { driver.tap(driver.get(id)); }
    // The goal chosen and confirmed; true once the criteria flow's first step is on screen.
    bool chooseGoal() {
        if (!waitUntil([&] { return driver.exists("universal_journey_explore_title"); })) return false;
        tapId("universal_journey_explore_title");
        tapId("confirm_button_title");
        return waitUntil([&] { return driver.findText("Internship").has_value(); }, 30);
    }
    // The four criteria steps, each confirmed.
    void walkCriteria() {
        tapId("Internship");
        tapId("next_step_button_title");
        ASSERT_TRUE(waitUntil([&] { return driver.exists("job_category_item"); }, 30)) << driver.screenText();
        driver.tap(driver.get("Finance"));
        driver.tap(driver.get("Audit"));
        tapId("bottom_sheet_done_button");
        tapId("job_category_next_step_button_title");
        ASSERT_TRUE(waitUntil([&] { return driver.exists("locations_next_step_button_title"); }, 30)) << driver.screenText();
        tapId("locations_next_step_button_title");
        ASSERT_TRUE(waitUntil([&] { return driver.exists("beginning_date_month_picker"); }, 30)) << driver.screenText();
        tapId("beginning_date_month_picker");
        tapId("beginning_date_confirm_button");
    }
};

TEST_F(OnboardingCoordinatorTest, TheGoalScreenReplacesTheStackAndTheCriteriaFlowReplacesTheGoalScreen) {
    signInAs(kCriteriaEmail);
    // What sign-up left on the stack.
    auto first = views::UIHostingController::make(views::TextVerbatim("Sign-up step one"));
    auto second = views::UIHostingController::make(views::TextVerbatim("Sign-up step two"));
    nav->setViewControllers(std::vector<std::shared_ptr<ui::UIViewController>>{first, second}, false);
    showWindow();

    auto delegate = std::make_shared<FinishRecorder>();
    auto onboarding = std::make_shared<OnBoardingCoordinator>(nav, window);
    kestrova::Coordinator::whenFlowEnds(*onboarding, [weak = std::weak_ptr<FinishRecorder>(delegate)](OnBoardingCoordinator& ended) {
        if (auto d = weak.lock()) d->onBoardingCoordinatorDidFinish(ended);
    });
    onboarding->start();
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 1u && driver.exists("confirm_button_title"); }));
    EXPECT_TRUE(driver.topLayer().bar.empty()) << "no way back: " << driver.screenText();
    EXPECT_TRUE(onboarding->childCoordinators.empty());
    EXPECT_FALSE(driver.get("confirm_button_title").isEnabled());

    ASSERT_TRUE(chooseGoal()) << driver.screenText();
    ASSERT_EQ(platform.server().requests(kGoalSavePath).size(), 1u);
    // The first criteria step is now the only screen: the goal screen is gone for good.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(driver.exists("universal_journey_explore_title"));
    ASSERT_EQ(onboarding->childCoordinators.size(), 1u);
    auto criteria = std::dynamic_pointer_cast<SearchCriteriaCoordinator>(onboarding->childCoordinators.front());
    ASSERT_TRUE(criteria);
    EXPECT_EQ(criteria->navigationType, SearchCriteriaCoordinator::NavigationType::onboarding);
    EXPECT_EQ(criteria->source, kestrova::SearchCriteriaCompletionSource::onboarding);
    // Adding the running child again keeps one entry.
    onboarding->addChild(criteria);
    EXPECT_EQ(onboarding->childCoordinators.size(), 1u);

    walkCriteria();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return delegate->finished == 1; }, 30)) << driver.screenText();
    EXPECT_TRUE(onboarding->childCoordinators.empty());
}

TEST_F(OnboardingCoordinatorTest, WithoutItsDelegateTheEndOfTheCriteriaFlowOnlyRemovesTheChild) {
    signInAs(kCriteriaEmail);
    showWindow();
    auto onboarding = std::make_shared<OnBoardingCoordinator>(nav, window);
    onboarding->start();
    ASSERT_TRUE(chooseGoal()) << driver.screenText();
    auto criteria = onboarding->firstChild<SearchCriteriaCoordinator>();
    ASSERT_TRUE(criteria);
    onboarding->searchCriteriaCoordinatorDidFinish(*criteria);
    EXPECT_TRUE(onboarding->childCoordinators.empty());
    mainQueue.runUntilIdle();
}

// ---- Started by the root coordinator.

class OnboardingFromTheRootTest : public OnboardingCoordinatorTest {
protected:
    ~OnboardingFromTheRootTest() override { app.reset(); }
    void startRoot() {
        app = std::make_shared<kestrova::AppCoordinator>(window);
        window->setRootViewController(app->navigationController);
        window->makeKeyAndVisible();
    }
    std::shared_ptr<kestrova::AppCoordinator> app;
};

TEST_F(OnboardingFromTheRootTest, TheEndOfOnboardingOpensTheMainFlowOnTheHomeTab) {
    signInAs(kCriteriaEmail);
    startRoot();
    app->startOnboardingFlow();
    driver.settle();
    auto onboarding = app->firstChild<OnBoardingCoordinator>();
    ASSERT_TRUE(onboarding);
    EXPECT_EQ(app->childCoordinators.size(), 1u);
    EXPECT_EQ(app->navigationController->viewControllers().size(), 1u);

    ASSERT_TRUE(chooseGoal()) << driver.screenText();
    walkCriteria();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return app->firstChild<kestrova::MainCoordinator>() != nullptr; }, 30)) << driver.screenText();
    EXPECT_FALSE(app->firstChild<OnBoardingCoordinator>());
    EXPECT_EQ(app->childCoordinators.size(), 1u);
    EXPECT_EQ(app->firstChild<kestrova::MainCoordinator>()->tabIndex, kestrova::HomeViewContainerViewModel::TabIndex::home);
    ASSERT_TRUE(waitUntil([&] { return driver.exists("bottom_navigation_jobs_item_title"); }, 30)) << driver.screenText();
    EXPECT_EQ(app->navigationController->viewControllers().size(), 1u) << "the tab container is the only screen";
    // The onboarding coordinator is released once the turn that removed it is over.
    std::weak_ptr<OnBoardingCoordinator> released = onboarding;
    onboarding.reset();
    mainQueue.runUntilIdle();
    EXPECT_TRUE(released.expired());
}

TEST_F(OnboardingFromTheRootTest, ALaunchThatFindsOnboardingDueStartsItAndForgetsTheSignUpMark) {
    // A career-centre student without single sign-on whose sign-up on this device waited for the
    // e-mail to be confirmed.
    signInAs("intranet@kestrova.test");
    env().userDefaults->setBool(true, kestrova::KeyValueStorage::Key::didSignedUpCcWithoutSso);
    startRoot();
    app->start();
    ASSERT_TRUE(waitUntil([&] { return app->firstChild<OnBoardingCoordinator>() != nullptr; }, 30)) << driver.screenText();
    EXPECT_FALSE(env().userDefaults->getBool(kestrova::KeyValueStorage::Key::didSignedUpCcWithoutSso));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("universal_journey_know_yourself_title"); })) << driver.screenText();
    EXPECT_EQ(app->navigationController->viewControllers().size(), 1u);
    EXPECT_FALSE(app->firstChild<kestrova::MainCoordinator>());
}

}  // namespace
