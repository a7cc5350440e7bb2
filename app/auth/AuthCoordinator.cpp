/*
 * Steers the signed-out part of the app: it picks the first screen, moves between landing, sign-in
 * and sign-up, and tells its delegate how the flow ended. Each screen built here gets a model
 * whose navigation events are forwarded to this coordinator, which then shows the next screen or
 * ends the flow. The sign-up tutorial, school choice and profile form come from registered steps,
 * which call back into this class to push screens and keep subscriptions. Every outcome passes
 * through endWith, so the rules for ending the flow live in one place.
 */
#include "app/auth/AuthCoordinator.h"

#include "NetworkKit/AuthenticationService.h"
#include "app/auth/LandingView.h"
#include "app/auth/LandingViewModel.h"
#include "app/auth/SigninOAuthView.h"
#include "app/auth/SigninOAuthViewModel.h"
#include "app/auth/SignupCredentialsView.h"
#include "app/auth/SignupCredentialsViewModel.h"
#include "app/auth/WebAuthenticationSession.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Forwarding.h"
#include "app/core/Presentation.h"
#include "app/core/ScreenHosting.h"
#include "app/core/WiringFault.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "platform/lumaform/Design.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace kestrova {

AuthCoordinator::AuthCoordinator(std::shared_ptr<ui::UINavigationController> navigationController,
                                 std::shared_ptr<ui::UIWindow> window, NavigationAction navigationAction)
    : navigationController(std::move(navigationController)), window(std::move(window)),
      navigationAction(std::move(navigationAction)) {}

// The two SSO activations already carry a school and a profile, so they go straight to the profile
// form; any other action starts at the landing screen.
void AuthCoordinator::start() {
    if (const auto* connect = std::get_if<NavigationAction::SsoActivationConnect>(&navigationAction.value)) {
        showSignupProfile({SignupType::school(connect->school), connect->userInfo});
    } else if (const auto* monolith = std::get_if<NavigationAction::SsoActivationMonolith>(&navigationAction.value)) {
        showSignupProfile({SignupType::school(monolith->profile.school), monolith->profile});
    } else {
        showLanding();
    }
}

void AuthCoordinator::showLanding() {
    auto model = std::make_shared<LandingViewModel>();
    // The subscription is stored in the coordinator's own bag, so the coordinator is passed
    // weakly; a strong capture would make the two keep each other alive.
    forward(model->navigation, weakSelf<AuthCoordinator>(), [](AuthCoordinator& self, const LandingViewModel::NavigationAction& action) {
        if (std::holds_alternative<LandingViewModel::NavigationAction::LogIn>(action.value)) {
            self.showSignin();
        } else {
            self.showSignupTutorial();
        }
    }).store(cancellables);
    show(*navigationController, screenContainer<LandingViewContainer>(model),
         ScreenHosting::stackRoot().withoutAnimation());
}

void AuthCoordinator::showSignin(const std::string& email) {
    auto model = SigninOAuthViewModel::make(WebAuthenticationSessionContainer::live(window),
                                            std::make_shared<AuthenticationService>());
    // An empty address leaves the model's own value untouched, which is the case when coming from
    // the landing screen.
    if (!email.empty()) model->email.set(email);
    forward(model->navigation, weakSelf<AuthCoordinator>(), [](AuthCoordinator& self, const SigninOAuthViewModel::Navigation& navigation) {
        using Navigation = SigninOAuthViewModel::Navigation;
        if (const auto* connect = std::get_if<Navigation::SsoActivationConnect>(&navigation.value)) {
            self.showSignupProfile({SignupType::school(connect->school), connect->userInfo});
        } else if (const auto* monolith = std::get_if<Navigation::SsoActivationMonolith>(&navigation.value)) {
            self.showSignupProfile({SignupType::school(monolith->profile.school), monolith->profile});
        } else if (std::holds_alternative<Navigation::FinishAuthentification>(navigation.value)) {
            self.finishAuthentication();
        } else {
            // This branch takes every remaining case, so a navigation case added later would ask
            // for email validation unless it is handled above.
            self.requestEmailValidation();
        }
    }).store(cancellables);
    show(*navigationController, screenContainer<SigninOAuthViewContainer>(model), ScreenHosting::push().inWindow(window));
}

void AuthCoordinator::showSignupCredentials(const SignupType& signupType) {
    auto model = SignupCredentialsViewModel::make(signupType);
    forward(model->presentSignupSecondStep, weakSelf<AuthCoordinator>(),
            [](AuthCoordinator& self, const SignupCredentialsViewModel::NextStep& next) {
                // The pair arrives in the opposite order to the form's fields: the form takes the
                // sign-up type first and the profile second, hence the swap.
                self.showSignupProfile({next.second, next.first});
            })
        .store(cancellables);
    show(*navigationController, screenContainer<SignupCredentialsViewContainer>(model), ScreenHosting::push().inWindow(window));
}

void AuthCoordinator::signupDidCreateAccount() {
    endWith(&AuthCoordinatorDelegate::authCoordinatorNeedsOnboarding);
}

void AuthCoordinator::signupNeedsEmailValidation() {
    // Read by the launch decision at the next start, whether or not anyone hears of it now.
    AppEnvironment::current().userDefaults->setBool(true, KeyValueStorage::Key::didSignedUpCcWithoutSso);
    endWith(&AuthCoordinatorDelegate::authCoordinatorNeedsEmailValidation);
}

void AuthCoordinator::signupMayHaveCreatedAccount(const std::string& email) {
    // Over the sign-up, which runs its last try to its end: an answer that comes signs her in as
    // it would have, and signing in finds the account if the platform made it.
    showSignin(email);
}

void AuthCoordinator::presentInAppBrowser(const foundation::URL& url) {
    auto browser = std::make_shared<ui::SFSafariViewController>(url);
    browser->preferredBarTintColor = lumaform::uiColor(19);
    browser->preferredControlTintColor = lumaform::uiColor(0);
    presentOnTop(*navigationController, browser, "AuthCoordinator");
}

void AuthCoordinator::showSignupTutorial() {
    // A step may be unregistered, and calling an empty function would throw, so it is tested
    // first. Without one, the fault is logged and the user stays on the current screen. The two
    // methods below follow the same pattern.
    if (const auto& step = signupSteps().tutorial) return step(*this);
    signupStepMissing("sign-up tutorial");
}

void AuthCoordinator::showSchoolChoice() {
    if (const auto& step = signupSteps().schoolChoice) return step(*this);
    signupStepMissing("school choice");
}

void AuthCoordinator::showSignupProfile(const SignupSteps::ProfileForm& form) {
    if (const auto& step = signupSteps().profileForm) return step(*this, form);
    signupStepMissing("sign-up profile form");
}

void AuthCoordinator::finishSsoSignin() { finishAuthentication(); }

// Pushes with the same window-bound hosting as the sign-in and credentials screens, so steps need
// no access to the navigation controller.
void AuthCoordinator::pushSignupScreen(views::Node screen) {
    show(*navigationController, std::move(screen), ScreenHosting::push().inWindow(window));
}

// Lets a step tie its subscription to the coordinator's bag instead of having to keep it somewhere
// itself.
void AuthCoordinator::keepSubscription(reactive::AnyCancellable subscription) { subscription.store(cancellables); }

void AuthCoordinator::signupStepMissing(const std::string& step) {
    logWiringFault(step);
}

void AuthCoordinator::finishAuthentication() { endWith(&AuthCoordinatorDelegate::authCoordinatorDidSignIn); }

void AuthCoordinator::requestEmailValidation() { endWith(&AuthCoordinatorDelegate::authCoordinatorNeedsEmailValidation); }

// Takes the outcome as a pointer to a delegate method, so that all endings share the same guard
// and order.
void AuthCoordinator::endWith(void (AuthCoordinatorDelegate::*outcome)(AuthCoordinator&)) {
    // Only the first ending counts: if a sign-in has been reported, a later request for email
    // validation does nothing. With no delegate left, the end isn't reported at all.
    if (hasReportedFlowEnd() || delegate.expired()) return;
    // The callback is registered before the end is reported, so it is in place by then. It holds
    // the delegate weakly and locks it again, because the delegate may have gone between the check
    // above and the call.
    whenFlowEnds(*this, [parent = delegate, outcome](AuthCoordinator& self) {
        if (auto strong = parent.lock()) (strong.get()->*outcome)(self);
    });
    reportFlowEnd();
}

}  // namespace kestrova
