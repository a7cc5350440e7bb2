#pragma once
// The first step of e-mail sign-up: the address (format, the school's domains, then the server's
// look-up once the field loses focus) and the password (four rules). Next is enabled only when
// all of it holds; going on hands the credentials and the sign-up type to the coordinator.
// Nothing is stored or sent for sign-up here.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AccountService/SignUpRecords.h"
#include "app/auth/EmailValidator.h"
#include "app/auth/PasswordValidator.h"
#include "app/auth/SignupType.h"
#include "app/ui/SupportButton.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class SignupCredentialsViewModel : public reactive::ObservableObject,
                                   public std::enable_shared_from_this<SignupCredentialsViewModel> {
public:
    using NextStep = std::pair<Credentials, SignupType>;

    // Create with make(): the pipelines hold the model weakly.
    static std::shared_ptr<SignupCredentialsViewModel> make(SignupType signupType);

private:
    struct Token {};

public:
    SignupCredentialsViewModel(Token, SignupType signupType);

    reactive::Published<std::string> email{*this, ""};
    reactive::Published<std::string> password{*this, ""};
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> bannerConfiguration{*this, std::nullopt};
    // Written by the screen while the e-mail field has focus.
    reactive::Published<bool> emailIsEditing{*this, false};
    reactive::Published<bool> isNextButtonEnabled{*this, false};
    // What keeps Next disabled as to the address, said under its field: its format or domain until
    // the field's own message says so (once she left it), or that it is checked once she leaves
    // the field; none when the address is not what holds it back.
    reactive::Published<std::optional<std::string>> nextDisabledReason{*this, std::nullopt};
    const std::shared_ptr<PasswordVisualValidationViewModel> passwordVisualValidationViewModel;
    // The school's accepted domains, the domains set heavier; none without a restriction.
    std::optional<lumaform::AttributedText> emailsDomainRestriction;
    reactive::AnyPublisher<NextStep, reactive::Never> presentSignupSecondStep;
    std::string title;
    std::string emailPlaceholder;
    std::string passwordPlaceholder;
    std::string nextStepButtonTitle;
    // The help button of the navigation bar (screen "sign_up_step_1").
    std::shared_ptr<SupportButtonViewModel> supportButtonViewModel;
    EmailValidator emailValidator;
    // The screen sends one value when the student goes on (Next, or the password's return key).
    reactive::PassthroughSubject<reactive::Unit, reactive::Never> nextButtonSubject;

    // The message under the e-mail field for its text; none when there is nothing to say.
    std::optional<std::string> emailErrorMessage(const std::string& text) const;

private:
    // The server's answer about one address; it never stands for another.
    struct Verdict {
        std::string address;
        bool isValid = false;
    };

    void subscribe();
    void emailDidChange(const std::string& text);
    void passwordDidChange(const std::string& text);
    void lookUpIfDue();
    void lookUp(const std::string& address);
    void didAnswer(const std::string& address, bool isValid);
    void didFailLookup();
    void updateCandidate();
    std::optional<std::string> currentValidAddress() const;
    void updateNextDisabledReason();

    SignupType signupType_;
    PasswordValidator passwordValidator_;
    reactive::PassthroughSubject<NextStep, reactive::Never> nextStepSubject_;
    EmailValidator::EmailValidatorResult emailResult_ = EmailValidator::EmailValidatorResult::empty();
    std::optional<std::string> latestValidAddress_;
    std::optional<std::string> lastLookedUp_;
    bool editing_ = false;
    // She left the address field once: from then on the field's own message says what is wrong.
    bool leftOnce_ = false;
    std::string emailText_;
    std::string password_;
    bool passwordMeetsRules_ = false;
    std::optional<Verdict> verdict_;
    // After a failed look-up none is made again and the address counts as accepted.
    bool lookupFailed_ = false;
    std::optional<Credentials> candidate_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
