#pragma once
// Sign-in from the student's e-mail address: the organisation's connection info, the account
// service's authorisation in a web authentication session, then the platform session from the
// returned code. The outcome goes to the coordinator through `navigation`.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "AccountService/SignInRecords.h"
#include "UserProfileService/UserProfile.h"
#include "app/auth/EmailValidator.h"
#include "app/auth/SsoActivation.h"
#include "app/auth/WebAuthenticationSession.h"
#include "app/ui/SupportButton.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class AuthenticationServiceType;
struct GetConnectionInfo;
class NavigationAction;

class SigninOAuthViewModel : public reactive::ObservableObject,
                             public std::enable_shared_from_this<SigninOAuthViewModel> {
public:
    // Where the sign-in leads: one case per road, the two activation cases with what they carry.
    struct Navigation {
        using SsoActivationConnect = kestrova::SsoActivationConnect;
        using SsoActivationMonolith = kestrova::SsoActivationMonolith;
        struct FinishAuthentification {
            bool operator==(const FinishAuthentification&) const = default;
        };
        struct PresentEmailValidationView {
            bool operator==(const PresentEmailValidationView&) const = default;
        };
        std::variant<SsoActivationConnect, SsoActivationMonolith, FinishAuthentification, PresentEmailValidationView> value;

        static Navigation ssoActivationConnect(UserInfoConnect userInfo, SchoolAutoComplete school) {
            return {SsoActivationConnect{std::move(userInfo), std::move(school)}};
        }
        static Navigation ssoActivationMonolith(UserProfile profile) { return {SsoActivationMonolith{std::move(profile)}}; }
        static Navigation finishAuthentification() { return {FinishAuthentification{}}; }
        static Navigation presentEmailValidationView() { return {PresentEmailValidationView{}}; }
        bool operator==(const Navigation&) const = default;
    };

    // Create with make(): the router subscription holds the model weakly.
    static std::shared_ptr<SigninOAuthViewModel> make(WebAuthenticationSessionContainer authenticationSession,
                                                      std::shared_ptr<AuthenticationServiceType> authService);

    reactive::Published<std::string> email{*this, ""};
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> errorBanner{*this, std::nullopt};
    reactive::Published<bool> isNextButtonEnabled{*this, false};
    reactive::Published<bool> isLoading{*this, false};
    std::string emailPlaceholder;
    std::string title;
    std::string nextStepButtonTitle;
    // The help button of the navigation bar (screen "sign_in").
    std::shared_ptr<SupportButtonViewModel> supportButtonViewModel;
    reactive::PassthroughSubject<Navigation, reactive::Never> navigationSubject;
    reactive::AnyPublisher<Navigation, reactive::Never> navigation;
    EmailValidator emailValidator{{}};
    WebAuthenticationSessionContainer authenticationSession;
    foundation::UUID state = foundation::UUID::random();
    std::shared_ptr<AuthenticationServiceType> authService;
    std::optional<WebAuthenticationSession> currentSession;
    reactive::AnyCancellable authenticationSessionCancellable;

    // The next action (button and the keyboard's done key).
    void getConnectionInfo();

private:
    struct Token {};

public:
    SigninOAuthViewModel(Token, WebAuthenticationSessionContainer authenticationSession,
                         std::shared_ptr<AuthenticationServiceType> authService);

private:
    void subscribe();
    void didReceive(const std::vector<GetConnectionInfo>& informations);
    void handle(const WebAuthenticationSessionState& sessionState);
    void handle(const NavigationAction& action);
    void retrieveSession(const foundation::URL& url);
    void showTechnicalError();

    bool subscribing_ = false;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
