/*
 * Builds the three sign-up screens and connects what they publish to the coordinator. Each step
 * makes a view model, hands the coordinator a subscription to its events, then pushes the view, so
 * a listener is in place before the screen can send anything. No step calls the next one directly:
 * an event runs a coordinator method, and that method decides what follows. onboardingSignupSteps
 * bundles the functions for the coordinator to call.
 */
#include "app/onboarding/SignupRoad.h"

#include "app/auth/AuthCoordinator.h"
#include "app/auth/WebAuthenticationSession.h"
#include "app/core/Forwarding.h"
#include "app/core/ScreenHosting.h"
#include "app/onboarding/SchoolChoiceView.h"
#include "app/onboarding/SchoolChoiceViewModel.h"
#include "app/onboarding/SignupProfilView.h"
#include "app/onboarding/SignupProfilViewModel.h"
#include "app/onboarding/SignupTutorialView.h"
#include "app/onboarding/SignupTutorialViewModel.h"

namespace kestrova {

namespace {

// shared_from_this needs a coordinator already owned by a shared_ptr and throws std::bad_weak_ptr
// otherwise. It returns a base type, hence the cast down. The weak result keeps the subscriptions
// held by the coordinator from owning it in turn.
std::weak_ptr<AuthCoordinator> weakCoordinator(AuthCoordinator& coordinator) {
    return std::static_pointer_cast<AuthCoordinator>(coordinator.shared_from_this());
}

void showTutorial(AuthCoordinator& coordinator) {
    auto model = std::make_shared<SignupTutorialViewModel>();
    coordinator.keepSubscription(forward(model->launchSignupCredentials, weakCoordinator(coordinator), &AuthCoordinator::showSchoolChoice));
    coordinator.pushSignupScreen(screenContainer<SignupTutorialViewContainer>(model));
}

void showSchoolChoice(AuthCoordinator& coordinator) {
    auto model = SchoolChoiceViewModel::make(WebAuthenticationSessionContainer::live(coordinator.window));
    coordinator.keepSubscription(forward(model->navigation, weakCoordinator(coordinator),
                                         [](AuthCoordinator& self, const SchoolChoiceViewModel::Navigation& navigation) {
        using Navigation = SchoolChoiceViewModel::Navigation;
        // The alternatives are tried in turn and the final else takes whatever is left, so a new
        // Navigation alternative would end in finishSsoSignin unless it gets its own branch here.
        if (const auto* signUp = std::get_if<Navigation::SignUp>(&navigation.value)) {
            self.showSignupCredentials(signUp->type);
        } else if (const auto* connect = std::get_if<Navigation::SsoActivationConnect>(&navigation.value)) {
            self.showSignupProfile({SignupType::school(connect->school), connect->userInfo});
        } else if (const auto* monolith = std::get_if<Navigation::SsoActivationMonolith>(&navigation.value)) {
            // Here the profile carries its own school, whereas the connect case above receives
            // school and user details as separate values.
            self.showSignupProfile({SignupType::school(monolith->profile.school), monolith->profile});
        } else {
            self.finishSsoSignin();
        }
    }));
    coordinator.pushSignupScreen(screenContainer<SchoolChoiceViewContainer>(model));
}

void showProfileForm(AuthCoordinator& coordinator, const SignupSteps::ProfileForm& form) {
    auto model = SignupProfilViewModel::make(form.signupType, form.operation);
    const auto weak = weakCoordinator(coordinator);
    coordinator.keepSubscription(
        forward(model->navigation, weak, [](AuthCoordinator& self, const SignupProfilViewModel::SignupNavigation& navigation) {
            // An account known to exist, one that may exist and one awaiting e-mail validation
            // each take a different coordinator method; the last is the fallback for any other
            // alternative.
            if (std::holds_alternative<SignupProfilViewModel::SignupNavigation::Tutorial>(navigation.value)) {
                self.signupDidCreateAccount();
            } else if (const auto* signIn = std::get_if<SignupProfilViewModel::SignupNavigation::SignIn>(&navigation.value)) {
                self.signupMayHaveCreatedAccount(signIn->email);
            } else {
                self.signupNeedsEmailValidation();
            }
        }));
    coordinator.keepSubscription(forward(model->kestrovaTermsAndConditionsViewModel->urlToOpen, weak,
                                         [](AuthCoordinator& self, const foundation::URL& url) { self.presentInAppBrowser(url); }));
    coordinator.pushSignupScreen(screenContainer<SignupProfilViewContainer>(model));
}

}  // namespace

// The order is positional. showTutorial and showSchoolChoice have the same signature, so swapping
// them would still compile.
SignupSteps onboardingSignupSteps() { return SignupSteps{showTutorial, showSchoolChoice, showProfileForm}; }

}  // namespace kestrova
