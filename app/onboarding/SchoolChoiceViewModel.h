#pragma once
// The school choice step of sign-up: the student picks a school in the school picker or says they
// are self-taught. The chosen school is classified into one of five kinds; career-centre schools
// get the partnership banner; next goes on to the e-mail sign-up, or for schools with single
// sign-on runs the activation through the account service's web sign-in (SchoolChoiceSso.cpp).
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "AccountService/AccountErrors.h"
#include "AccountService/SignInRecords.h"
#include "UserProfileService/UserProfile.h"
#include "app/auth/SessionOutcome.h"
#include "app/auth/SignupType.h"
#include "app/auth/SsoActivation.h"
#include "app/auth/WebAuthenticationSession.h"
#include "app/onboarding/SchoolSearchViewModel.h"
#include "app/ui/SupportButton.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

// The content of the banner shown under the picker for a school with a career centre.
struct SchoolPatnershipViewModel {
    std::string kestrovaIconName;
    std::string schoolPlaceholderIconName;
    std::optional<foundation::URL> schoolLogoUrl;
    std::string value;
    bool operator==(const SchoolPatnershipViewModel&) const = default;
};

class SchoolChoiceViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<SchoolChoiceViewModel> {
public:
    struct SchoolChoiceState {
        // The school's kind; every case but `undefined` goes with the chosen school.
        enum class Type { ccWithSSO, public_, ccWithoutSSO, connectSSO, undefined };
        static Type typeOf(const std::optional<SchoolAutoComplete>& school);

        explicit SchoolChoiceState(std::optional<SchoolAutoComplete> school = std::nullopt);

        std::string schoolName;
        bool isSchoolChoosen = false;
        Type type = Type::undefined;
        std::optional<SchoolAutoComplete> school;
        bool operator==(const SchoolChoiceState&) const = default;
    };

    // Where the school choice leads: one case per road, each with what it carries.
    struct Navigation {
        struct SignUp {
            SignupType type;
            bool operator==(const SignUp&) const = default;
        };
        using SsoActivationConnect = kestrova::SsoActivationConnect;
        using SsoActivationMonolith = kestrova::SsoActivationMonolith;
        struct FinishSsoSignin {
            bool operator==(const FinishSsoSignin&) const = default;
        };
        std::variant<SignUp, SsoActivationConnect, SsoActivationMonolith, FinishSsoSignin> value;

        static Navigation signUp(SignupType type) { return {SignUp{std::move(type)}}; }
        static Navigation ssoActivationConnect(UserInfoConnect userInfo, SchoolAutoComplete school) {
            return {SsoActivationConnect{std::move(userInfo), std::move(school)}};
        }
        static Navigation ssoActivationMonolith(UserProfile profile) { return {SsoActivationMonolith{std::move(profile)}}; }
        static Navigation finishSsoSignin() { return {FinishSsoSignin{}}; }

        const SignupType* signupType() const {
            const auto* signUp = std::get_if<SignUp>(&value);
            return signUp ? &signUp->type : nullptr;
        }
        bool operator==(const Navigation&) const = default;
    };

    // Create with make(): the subscriptions hold the model weakly.
    static std::shared_ptr<SchoolChoiceViewModel> make(WebAuthenticationSessionContainer authenticationSession);

private:
    struct Token {};

public:
    SchoolChoiceViewModel(Token, WebAuthenticationSessionContainer authenticationSession);

    const std::string title;
    const std::string description;
    const std::string schoolPickerPlaceholder;
    const std::string selfTaughtButtonTitle;
    const std::string nextButtonTitle;
    const std::shared_ptr<SupportButtonViewModel> supportButtonViewModel;
    reactive::Published<std::shared_ptr<SchoolSearchViewModel>> schoolSearchViewModel;
    reactive::Published<SchoolChoiceState> state;
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> errorBanner;
    reactive::Published<bool> isLoading;
    reactive::Published<std::optional<SchoolPatnershipViewModel>> schoolPatnershipViewModel;
    reactive::AnyPublisher<Navigation, reactive::Never> navigation;

    void didTapOnSchoolPicker();
    void didTapOnSelfTaught();
    void didTapOnNext();
    void didSelect(const SchoolAutoComplete& school);

    // Single sign-on activation (SchoolChoiceSso.cpp).
    void startSsoActivation(const SchoolAutoComplete& school);
    void didReceive(const WebAuthenticationSessionState& sessionState, const SchoolAutoComplete& school);
    void didReceive(const SessionOutcome& outcome);
    const foundation::UUID& connectState() const { return connectState_; }

private:
    // The sign-on page's redirect goes to the app's own scheme, which the session does not take
    // as its callback: the system hands it to the app, and the router publishes it as a sign-in
    // link. Without listening for it an activation could never end.
    void listenForCallbackLinks();
    void retrieveSession(const foundation::URL& callbackURL);
    void handle(const authservices::ASWebAuthenticationSessionError& error);
    void handle(const RetrieveSessionError& error);
    void finishSsoSignin(const UserProfile& profile);
    void showTechnicalError();

    reactive::PassthroughSubject<Navigation, reactive::Never> navigationPublisher_;
    WebAuthenticationSessionContainer authenticationSession_;
    // One state for every attempt of this screen: the session is made with it and the callback
    // checked against it.
    const foundation::UUID connectState_;
    // The last session started; replaced by the next attempt, cancelled when a sign-in link
    // answers it.
    std::optional<WebAuthenticationSession> currentSession_;
    // From the start of an attempt until its page answers or a sign-in link answers it.
    bool attemptUnderWay_ = false;
    reactive::AnyCancellable authenticationSessionCancellable_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
