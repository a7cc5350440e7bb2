#pragma once
// The sign-in tests' screen: an auth coordinator started on the landing screen in a key window,
// with the recorders installed and links the app is opened with handed to the router, as the
// scene delegate does; what the coordinator tells its delegate is kept in order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NavigationRouter/NavigationRouter.h"
#include "app/auth/AuthCoordinator.h"
#include "app/onboarding/SignupRoad.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "tests/app/auth/AuthTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace authtest {

struct DelegateLog : kestrova::AuthCoordinatorDelegate {
    std::vector<std::string> calls;
    void authCoordinatorDidSignIn(kestrova::AuthCoordinator&) override { calls.push_back("finished"); }
    void authCoordinatorNeedsEmailValidation(kestrova::AuthCoordinator&) override {
        calls.push_back("emailValidation");
    }
    void authCoordinatorNeedsOnboarding(kestrova::AuthCoordinator&) override { calls.push_back("onboarding"); }
};

class LandingSigninTest : public testsupport::AppEnvironmentTest {
protected:
    LandingSigninTest() {
        recorders.install(env());
        auto router = env().router;
        foundation::URLOpener::shared().setAppURLHandler([router](const foundation::URL& url) { router->handle(url); });
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        kestrova::installSignupSteps(kestrova::onboardingSignupSteps());
        coordinator = std::make_shared<kestrova::AuthCoordinator>(
            nav, window, kestrova::AuthCoordinator::NavigationAction::landing());
        coordinator->delegate = delegate;
        coordinator->start();
        driver.settle();
    }
    ~LandingSigninTest() override {
        ui::MFMailComposeViewController::setCanSendMail(true);  // the device's default
        foundation::URLOpener::shared().reset();
        ui::Keyboard::shared().reset();
    }

    // The landing screen's log-in button, then the address and the next button.
    void enterAddress(const std::string& email) {
        driver.tap(driver.get("landing_log_in_button_title"));
        driver.type(driver.get("signin_email_textfield_placeholder"), email);
        driver.tap(driver.get("next_step_button_title"));
    }
    // Runs the main queue, settling the screen, until `condition` holds (60 s at most).
    bool waitFor(const std::function<bool()>& condition) {
        return mainQueue.runUntil(
            [&] {
                driver.settle();
                return condition();
            },
            60);
    }

    Recorders recorders;
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
    std::shared_ptr<DelegateLog> delegate = std::make_shared<DelegateLog>();
    std::shared_ptr<kestrova::AuthCoordinator> coordinator;
};

}  // namespace authtest
