#pragma once
// Every screen through which a signed-out student gets into the app: landing, sign-in, and the
// hand-over to sign-up and single-sign-on activation. Reports to the app coordinator through its
// delegate when the student is signed in, must confirm the e-mail address, or is ready for
// onboarding.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "AccountService/SignInRecords.h"
#include "UserProfileService/UserProfile.h"
#include "app/auth/SignupSteps.h"
#include "app/auth/SignupType.h"
#include "app/core/Coordinator.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "platform/reactive/Cancellable.h"

namespace foundation {
class URL;
}
namespace views {
class Node;
}

namespace ui {
class UINavigationController;
class UIWindow;
}  // namespace ui

namespace kestrova {

class AuthCoordinator;

class AuthCoordinatorDelegate {
public:
    virtual ~AuthCoordinatorDelegate() = default;
    virtual void authCoordinatorDidSignIn(AuthCoordinator& coordinator) = 0;
    virtual void authCoordinatorNeedsEmailValidation(AuthCoordinator& coordinator) = 0;
    virtual void authCoordinatorNeedsOnboarding(AuthCoordinator& coordinator) = 0;
};

class AuthCoordinator : public Coordinator {
public:
    // Where the flow starts: the landing screen, or one of the two activations with what it carries.
    struct NavigationAction {
        struct SsoActivationConnect {
            UserInfoConnect userInfo;
            SchoolAutoComplete school;
        };
        struct SsoActivationMonolith {
            UserProfile profile;
        };
        struct Landing {};
        std::variant<SsoActivationConnect, SsoActivationMonolith, Landing> value;

        static NavigationAction ssoActivationConnect(UserInfoConnect userInfo, SchoolAutoComplete school) {
            return {SsoActivationConnect{std::move(userInfo), std::move(school)}};
        }
        static NavigationAction ssoActivationMonolith(UserProfile profile) { return {SsoActivationMonolith{std::move(profile)}}; }
        static NavigationAction landing() { return {Landing{}}; }
    };

    // Create with std::make_shared; the creator sets the delegate, adds it as a child and starts it.
    AuthCoordinator(std::shared_ptr<ui::UINavigationController> navigationController, std::shared_ptr<ui::UIWindow> window,
                    NavigationAction navigationAction);

    std::weak_ptr<AuthCoordinatorDelegate> delegate;
    std::shared_ptr<ui::UINavigationController> navigationController;
    std::shared_ptr<ui::UIWindow> window;
    NavigationAction navigationAction;

    void start() override;
    std::string typeName() const override { return "AuthCoordinator"; }

    // The sign-up road. The tutorial, the school choice and the profile form are onboarding's
    // screens (SignupSteps); the credentials step between them is this folder's.
    void showSignupTutorial();
    void showSchoolChoice();
    void showSignupCredentials(const SignupType& signupType);
    void showSignupProfile(const SignupSteps::ProfileForm& form);
    // A single sign-on account that was signed up already: the main flow follows.
    void finishSsoSignin();
    // How a sign-up step puts its screen on this flow (pushed, animated, in this window) and keeps
    // its subscriptions for as long as the flow lives.
    void pushSignupScreen(views::Node screen);
    void keepSubscription(reactive::AnyCancellable subscription);
    // The profile form's outcomes: the account is ready (onboarding follows), or its e-mail
    // address must be confirmed first (remembered for the next launch, then e-mail validation).
    void signupDidCreateAccount();
    void signupNeedsEmailValidation();
    // A creation that may have made her account before its answer came: the sign-in, on `email`.
    void signupMayHaveCreatedAccount(const std::string& email);
    // A link of the sign-up terms, in the in-app browser over the current screen.
    void presentInAppBrowser(const foundation::URL& url);

private:
    void showLanding();
    void showSignin(const std::string& email = {});
    // A sign-up step no one installed (a program built without onboarding): the road stops here
    // and says so.
    void signupStepMissing(const std::string& step);
    void finishAuthentication();
    void requestEmailValidation();
    // The flow's end, one outcome once (Coordinator::reportFlowEnd): the delegate hears `outcome`;
    // with the delegate gone, nothing more happens.
    void endWith(void (AuthCoordinatorDelegate::*outcome)(AuthCoordinator&));

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
