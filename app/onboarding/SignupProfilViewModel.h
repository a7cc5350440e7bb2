#pragma once
// The second step of sign-up, the profile form: names, country and level of study, courses,
// graduation year, the platform's terms and, for a career-centre school, the school's terms. The
// same form creates a new account, completes an account opened through the school's single
// sign-on, or completes a legacy account that never finished its sign-up. What the sign-up button
// sends, and what follows, is in SignupProfilSubmission.cpp.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "AccountService/AccountErrors.h"
#include "AccountService/SignInRecords.h"
#include "AccountService/SignUpRecords.h"
#include "UserProfileService/StudyCountry.h"
#include "UserProfileService/StudyLevel.h"
#include "UserProfileService/UserProfile.h"
#include "UserProfileService/UserProfileRoutes.h"
#include "app/auth/EmailValidator.h"
#include "app/auth/SignupType.h"
#include "app/auth/TermsAndConditionsViewModel.h"
#include "app/onboarding/CourseSearchViewModel.h"
#include "app/ui/GraduationYearPickerViewModel.h"
#include "app/onboarding/StudyLevelPickerViewModel.h"
#include "app/ui/CountryPicker.h"
#include "app/ui/SupportButton.h"
#include "models/SharedModels/Course.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class SignupProfilViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<SignupProfilViewModel> {
public:
    // What the form completes: `create` with the credentials of the first step, `confirmConnect`
    // with the identity the account service gave for a single sign-on account, `confirmMonolith`
    // with the legacy account's profile.
    using OperationType = std::variant<Credentials, UserInfoConnect, UserProfile>;
    // Where a completed sign-up leads: the tutorial, or the e-mail validation.
    struct SignupNavigation {
        struct Tutorial {
            bool operator==(const Tutorial&) const = default;
        };
        struct EmailValidation {
            bool operator==(const EmailValidation&) const = default;
        };
        // The sign-in, for the address her account may have been created with.
        struct SignIn {
            std::string email;
            bool operator==(const SignIn&) const = default;
        };
        std::variant<Tutorial, EmailValidation, SignIn> value;

        static SignupNavigation tutorial() { return {Tutorial{}}; }
        static SignupNavigation emailValidation() { return {EmailValidation{}}; }
        static SignupNavigation signIn(std::string email) { return {SignIn{std::move(email)}}; }
        bool operator==(const SignupNavigation&) const = default;
    };
    using Sheet = std::variant<std::shared_ptr<CourseSearchViewModel>, std::shared_ptr<CountryPickerViewModel>,
                               std::shared_ptr<StudyLevelPickerViewModel>>;

    class SignupState : public reactive::ObservableObject {
    public:
        // The request body of a complete form: an account creation, a single sign-on completion or
        // a legacy confirmation.
        using FormType = std::variant<SignUpForm, CompleteAccountForm, ConfirmUserForm>;

        SignupState(SignupType signupType, OperationType operationType);

        reactive::Published<std::string> firstname;
        reactive::Published<std::string> lastname;
        reactive::Published<std::optional<std::int64_t>> graduationYear;
        reactive::Published<std::vector<Course>> courses;
        reactive::Published<bool> kestrovaTermsAndConditionsAccepted;
        reactive::Published<bool> schoolTermsAndConditionsAccepted;
        reactive::Published<std::optional<StudyLevel>> studyLevel;
        const SignupType signupType;
        const OperationType operationType;
        const NameValidator nameValidator{};

        // None while a value is missing or invalid; the sign-up button is enabled exactly when
        // there is one.
        std::optional<FormType> formType() const;
        // Courses are asked for only where the form shows their field (a career-centre school
        // with courses): a school whose field is hidden could never complete the form otherwise.
        bool coursesAreValid() const;
    };

    // Create with make(): the pickers and the submission call back weakly.
    static std::shared_ptr<SignupProfilViewModel> make(SignupType signupType, OperationType operationType);

private:
    struct Token {};

public:
    SignupProfilViewModel(Token, SignupType signupType, OperationType operationType);

    const std::string title;
    const std::string firstnamePlaceholder;
    const std::string lastnamePlaceholder;
    const std::string signupButtonTitle;
    const std::string graduationYearPickerPlaceholder;
    const std::string coursesPlaceholder;
    const std::shared_ptr<TermsAndConditionsViewModel> kestrovaTermsAndConditionsViewModel;
    const std::shared_ptr<GraduationYearPickerViewModel> graduationYearPickerViewModel;
    reactive::AnyPublisher<SignupNavigation, reactive::Never> navigation;
    const bool shouldDisplayCoursesSelection;
    const bool shouldDisplaySchoolTermsAndConditions;
    const std::string schoolTermsAndConditions;
    const std::shared_ptr<SupportButtonViewModel> supportButtonViewModel;
    const bool shouldHideBackButton;
    const std::string countryPlaceholder;
    const std::string studyLevelPlaceholder;
    const bool shouldDisplayCountryPicker;
    const std::shared_ptr<SignupState> signupInformations;
    reactive::Published<bool> isLoading;
    reactive::Published<std::string> graduationYearValue;
    reactive::Published<std::string> courseValue;
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> bannerConfiguration;
    reactive::Published<std::optional<StudyCountry>> studyCountry;
    reactive::Published<std::string> studyLevel;
    reactive::Published<bool> shouldDisableStudyLevel;
    reactive::Published<std::optional<Sheet>> sheet;
    // Set once this form has created the account and a later step failed: the account holds what
    // was sent, so the form shows it locked (no field to edit, no way back to the credentials) and
    // this text says why, naming the address the account was made for.
    reactive::Published<std::optional<std::string>> accountCreatedMessage;
    // Set once a creation's try waited out a whole time-out: the account may exist, and this text
    // says so, naming the address; she may go on to the sign-in (`goOnToSignIn`) while its last try
    // runs to its end, never back to change what it may have been created with.
    reactive::Published<std::optional<std::string>> accountMayExistMessage;
    const std::string signInButtonTitle;
    bool isAccountCreated() const { return createdForm_.has_value(); }
    // No field takes a change while the form is on its way (what the account gets is what was
    // sent), nor once the account exists (it holds what was sent).
    bool isFormLocked() const { return isLoading.get() || isAccountCreated(); }

    void openCoursePicker();
    void openCountryPicker();
    void openStudyLevelPicker();
    void signupButtonTapped();
    // To the sign-in with the address of the account that may exist; nothing before one may.
    void goOnToSignIn();

    void update(std::int64_t graduationYear);
    void update(const std::vector<Course>& courses);
    void update(const StudyCountry& country);
    void update(const StudyLevel& level);

    // The study level picker's school: the school's UUID, or the fixed one of self-taught students.
    const foundation::UUID& schoolUuid() const { return schoolUuid_; }
    static std::string coursesText(const std::vector<Course>& courses);

private:
    // The two failures of an account creation.
    struct ServiceErrorWrapper {
        // None: the profile load after the creation failed. Shared rather than optional: the
        // error only travels and is read, and an optional inside the outcome's variant trips a
        // false "maybe uninitialized" of the optimising compiler.
        std::shared_ptr<const SignUpError> signup;
        std::string description() const;
        // The sign-up was sent and its answer lost: the account may exist, and only the platform's
        // answer to the same form, sent again with its key, settles it.
        bool isUnknownOutcome() const { return signup && signup->isUnknownOutcome(); }
        // The platform said nothing about the creation: after a send whose answer was lost, no refusal.
        bool isUnanswered() const { return signup && signup->isUnanswered(); }
    };

    void signUp(const SignUpForm& form);
    void loadProfileAfterSignup();
    void confirmAccount(const CompleteAccountForm& form);
    void confirmMonolithAccount(const ConfirmUserForm& form);
    void handle(const UserProfile& userProfile);
    void handle(const ServiceErrorWrapper& error);
    // `outcomeUnknown`: no try was answered, which the registry of her writes tells her itself.
    void handleConfirmationFailure(bool outcomeUnknown);
    // A confirmation's end: the profile it signed in with, or none when it failed, its outcome
    // unknown or not. Reached with or without its screen.
    static void confirmationEnded(const std::weak_ptr<SignupProfilViewModel>& weak, const std::optional<UserProfile>& profile,
                                  bool outcomeUnknown);
    void accountWasCreated(const SignUpForm& form);

    reactive::PassthroughSubject<SignupNavigation, reactive::Never> navigationSubject_;
    const foundation::UUID schoolUuid_;
    // Set once SignUp succeeded: the account exists and a new tap only loads its profile again.
    bool accountCreated_ = false;
    // What the account was created with; every later tap sends it again, whatever a field says.
    std::optional<SignUpForm> createdForm_;
    // The address of the creation that turned slow.
    std::optional<std::string> mayExistFor_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
