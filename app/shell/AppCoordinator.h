#pragma once
// The root of the coordinator tree. It owns the app's one navigation controller, shows the start
// screen whose decision chooses the flow after launch, starts that flow (sign-in or single sign-on
// activation, the main flow, e-mail validation, onboarding) and the next one when a child reports
// that its flow ended. It turns install-attribution changes into tracking events and, in a run
// started with the debug setting, opens the debug menu on a two-finger long press in the window.
#include <memory>
#include <set>
#include <string>

#include "app/auth/AuthCoordinator.h"
#include "app/core/Coordinator.h"
#include "app/onboarding/OnBoardingCoordinator.h"
#include "app/shell/MainCoordinator.h"
#include "platform/reactive/Cancellable.h"

namespace ui {
class UINavigationController;
class UIWindow;
}  // namespace ui

namespace kestrova {

class AppCoordinator : public Coordinator, public AuthCoordinatorDelegate {
public:
    // Adds the debug gesture to the window and subscribes to attribution changes. Create it with
    // std::make_shared.
    explicit AppCoordinator(std::shared_ptr<ui::UIWindow> window);
    ~AppCoordinator() override;

    std::shared_ptr<ui::UIWindow> window;
    // Created empty; the window's root, shared with every child flow.
    std::shared_ptr<ui::UINavigationController> navigationController;
    // The observation of the open debug menu; none otherwise.
    reactive::AnyCancellable debugMenucancellable;

    // Shows the start screen and waits for its decision. Called by the scene delegate once, and by
    // the coordinator itself after the debug menu changed the server environment.
    void start() override;
    std::string typeName() const override { return "AppCoordinator"; }

    // The gesture's action: opens the debug menu unless a screen is already presented, and only
    // in a run started with the debug setting.
    void didLongPress();

    void startAuthFlow(const AuthCoordinator::NavigationAction& navigationAction);
    void startMainFlow();
    void startEmailValidationFlow();
    void startOnboardingFlow();

    void authCoordinatorDidSignIn(AuthCoordinator& coordinator) override;
    void authCoordinatorNeedsEmailValidation(AuthCoordinator& coordinator) override;
    void authCoordinatorNeedsOnboarding(AuthCoordinator& coordinator) override;
    void mainCoordinatorDidLogout(MainCoordinator& coordinator);
    // The onboarding is over: the main flow opens on the home tab.
    void onBoardingCoordinatorDidFinish(OnBoardingCoordinator& coordinator);

private:
    // The debug menu's environment change: the children of the flow in force are released (their
    // observers of "logout" and "unauthorized_Error" with them), then the start screen shows again.
    void restart();

    // The start screen's decision, replaced at each start so an earlier screen cannot act any more.
    reactive::AnyCancellable startScreenCancellable_;
    // The gesture recogniser holds the coordinator through this token, weakly.
    std::shared_ptr<AppCoordinator*> gestureTarget_;

    // The attribution subscription.
    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
