#pragma once
// Sign-in from the student's e-mail address: the organisation's connection info, the account
// service's authorisation in a web authentication session, then the platform session from the
// returned code. The outcome goes to the coordinator through `navigation`.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AccountService/SignInRecords.h"
#include "UserProfileService/UserProfile.h"
#include "app/auth/EmailValidator.h"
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
    class Navigation {
    public:
        enum class Kind { ssoActivationConnect, ssoActivationMonolith, finishAuthentification, presentEmailValidationView };
        static Navigation ssoActivationConnect(UserInfoConnect userInfo, SchoolAutoComplete school) {
            Navigation n(Kind::ssoActivationConnect);
            n.userInfo_ = std::move(userInfo);
            n.school_ = std::move(school);
            return n;
        }
        static Navigation ssoActivationMonolith(UserProfile profile) {
            Navigation n(Kind::ssoActivationMonolith);
            n.profile_ = std::move(profile);
            return n;
        }
        static Navigation finishAuthentification() { return Navigation(Kind::finishAuthentification); }
        static Navigation presentEmailValidationView() { return Navigation(Kind::presentEmailValidationView); }
        Kind kind() const { return kind_; }
        const std::optional<UserInfoConnect>& userInfo() const { return userInfo_; }
        const std::optional<SchoolAutoComplete>& school() const { return school_; }
        const std::optional<UserProfile>& profile() const { return profile_; }
        bool operator==(const Navigation&) const = default;

    private:
        explicit Navigation(Kind kind) : kind_(kind) {}
        Kind kind_;
        std::optional<UserInfoConnect> userInfo_;
        std::optional<SchoolAutoComplete> school_;
        std::optional<UserProfile> profile_;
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

    SigninOAuthViewModel(WebAuthenticationSessionContainer authenticationSession,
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
