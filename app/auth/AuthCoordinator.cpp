#include "app/auth/AuthCoordinator.h"

#include "NetworkKit/AuthenticationService.h"
#include "app/auth/LandingViewModel.h"
#include "app/auth/SigninOAuthView.h"
#include "app/auth/SigninOAuthViewModel.h"
#include "app/auth/SignupCredentialsView.h"
#include "app/auth/SignupCredentialsViewModel.h"
#include "app/auth/WebAuthenticationSession.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Forwarding.h"
#include "app/core/ScreenHosting.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "monitoring/Monitoring.h"
#include "platform/lumaform/Design.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace kestrova {

AuthCoordinator::AuthCoordinator(std::shared_ptr<ui::UINavigationController> navigationController,
                                 std::shared_ptr<ui::UIWindow> window, NavigationAction navigationAction)
    : navigationController(std::move(navigationController)), window(std::move(window)),
      navigationAction(std::move(navigationAction)) {}

void AuthCoordinator::start() {
    switch (navigationAction.kind()) {
        case NavigationAction::Kind::landing:
            showLanding();
            return;
        case NavigationAction::Kind::ssoActivationConnect:
        case NavigationAction::Kind::ssoActivationMonolith:
            onboardingUnavailable("sign-up profile form");
            return;
    }
}

void AuthCoordinator::showLanding() {
    auto model = std::make_shared<LandingViewModel>();
    forward(model->navigation, weakSelf<AuthCoordinator>(), [](AuthCoordinator& self, LandingViewModel::NavigationAction action) {
        if (action == LandingViewModel::NavigationAction::logIn) {
            self.showSignin();
        } else {
            self.onboardingUnavailable("sign-up tutorial");
        }
    }).store(cancellables);
    show(*navigationController, screenContainer<LandingViewContainer>(model),
         ScreenHosting::stackRoot().withoutAnimation());
}

void AuthCoordinator::showSignin() {
    auto model = SigninOAuthViewModel::make(WebAuthenticationSessionContainer::live(window),
                                            std::make_shared<AuthenticationService>());
    forward(model->navigation, weakSelf<AuthCoordinator>(), [](AuthCoordinator& self, const SigninOAuthViewModel::Navigation& navigation) {
        switch (navigation.kind()) {
            case SigninOAuthViewModel::Navigation::Kind::finishAuthentification:
                self.finishAuthentication();
                return;
            case SigninOAuthViewModel::Navigation::Kind::presentEmailValidationView:
                self.requestEmailValidation();
                return;
            case SigninOAuthViewModel::Navigation::Kind::ssoActivationConnect:
            case SigninOAuthViewModel::Navigation::Kind::ssoActivationMonolith:
                self.onboardingUnavailable("sign-up profile form");
                return;
        }
    }).store(cancellables);
    show(*navigationController, screenContainer<SigninOAuthViewContainer>(model), ScreenHosting::push().inWindow(window));
}

void AuthCoordinator::showSignupCredentials(const SignupType& signupType) {
    auto model = SignupCredentialsViewModel::make(signupType);
    // The profile form that creates the account with these credentials is onboarding's.
    forward(model->presentSignupSecondStep, weakSelf<AuthCoordinator>(),
            [](AuthCoordinator& self, const SignupCredentialsViewModel::NextStep&) { self.onboardingUnavailable("sign-up profile form"); })
        .store(cancellables);
    show(*navigationController, screenContainer<SignupCredentialsViewContainer>(model), ScreenHosting::push().inWindow(window));
}

void AuthCoordinator::signupDidCreateAccount() {
    if (auto strong = delegate.lock()) strong->authCoordinatorNeedsOnboarding(*this);
}

void AuthCoordinator::signupNeedsEmailValidation() {
    // Read by the launch decision at the next start, whether or not anyone hears of it now.
    AppEnvironment::current().userDefaults->setBool(true, KeyValueStorage::Key::didSignedUpCcWithoutSso);
    if (auto strong = delegate.lock()) strong->authCoordinatorNeedsEmailValidation(*this);
}

void AuthCoordinator::presentInAppBrowser(const foundation::URL& url) {
    auto browser = std::make_shared<ui::SFSafariViewController>(url);
    browser->preferredBarTintColor = lumaform::uiColor(19);
    browser->preferredControlTintColor = lumaform::uiColor(0);
    navigationController->present(browser, true);
}

void AuthCoordinator::onboardingUnavailable(const std::string& step) {
    AppEnvironment::current().monitoring->logger.info("Onboarding is not available", {{"step", step}});
}

void AuthCoordinator::finishAuthentication() {
    if (auto strong = delegate.lock()) strong->authCoordinatorDidSignIn(*this);
}

void AuthCoordinator::requestEmailValidation() {
    if (auto strong = delegate.lock()) strong->authCoordinatorNeedsEmailValidation(*this);
}

}  // namespace kestrova
