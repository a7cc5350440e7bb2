// What the sign-up button of the profile form does: one of three server operations, then the
// local sign-in and the way on (onboarding, or e-mail validation for an address not confirmed
// yet). The operations run to their end whatever the screen does meanwhile: a signed-in outcome
// reaches the session even when the form is gone.
#include <functional>
#include <memory>
#include <optional>

#include "ABTesting/ABTesting.h"
#include "AccountService/AccountService.h"
#include "Analytics/AnalyticsType.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/onboarding/SignupProfilViewModel.h"
#include "app/ui/ErrorBanner.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "monitoring/Monitoring.h"
#include "monitoring/attribution/AttributionClient.h"
#include "monitoring/messaging/MessagingClient.h"
#include "platform/logging/Labelled.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/Result.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

// The signed-in outcome of every operation, for the whole app.
void signInAfterSignup(const UserProfile& profile) {
    const auto& env = AppEnvironment::current();
    env.sessionManager->sessionSubject.send(Session{Session::State::updated(profile), Session::Event::login});
    env.analytics->update(AnalyticsTraits::userId, profile.userId.uuidString());
    env.analytics->update(AnalyticsTraits::schoolId, profile.school.uuid.uuidString());
    env.abTesting->updateContext({ABTesting::Context::userId(profile.userId), ABTesting::Context::schoolId(profile.school.uuid)});
    env.attributionClient->trackEvent(AttributionClient::Event::signUp);
    env.messagingClient->changeUser(profile.userId);
}

// The outcome as a value: the kept request never fails, its handler switches over it.
template <class Failure>
reactive::AnyPublisher<reactive::Result<UserProfile, Failure>, reactive::Never> asResult(
    const reactive::AnyPublisher<UserProfile, Failure>& request) {
    using Outcome = reactive::Result<UserProfile, Failure>;
    return request.map([](const UserProfile& profile) { return Outcome::success(profile); })
        .catchError([](const Failure& error) { return reactive::Just(Outcome::failure(error)); });
}

// A confirmation of her new account, kept until its end: `ended` hears the profile it answered
// (none when it failed) and whether its outcome is unknown, over all its tries.
template <class Failure>
void keepConfirmation(const reactive::AnyPublisher<UserProfile, Failure>& request,
                      std::function<void(const std::optional<UserProfile>&, bool outcomeUnknown)> ended) {
    using Outcome = reactive::Result<UserProfile, Failure>;
    auto heard = std::make_shared<std::optional<Outcome>>();
    keepUntilDone(asResult(request), [heard](const Outcome& outcome) { *heard = outcome; },
                  [heard, ended = std::move(ended)](KeptEnd end) {
                      if (!*heard) return;
                      const auto& outcome = **heard;
                      ended(outcome.isSuccess() ? std::optional(outcome.value()) : std::nullopt,
                            end.outcomeUnknown || (outcome.isFailure() && outcome.error().isUnknownOutcome()));
                  },
                  KeptAs::write(WriteKind::change));
}

}  // namespace

// The text logged under "error": the case and the sign-up failure's own text, never a body.
std::string SignupProfilViewModel::ServiceErrorWrapper::description() const {
    return signup ? std::string("signup(") + signup->what() + ")" : std::string("getProfil");
}

void SignupProfilViewModel::signupButtonTapped() {
    const auto form = signupInformations->formType();
    if (!form) return;
    bannerConfiguration.set(std::nullopt);
    isLoading.set(true);
    if (const auto* signUpForm = std::get_if<SignUpForm>(&*form)) {
        // The account exists already (its profile failed to load): sending SignUp again could
        // only answer that the address is taken.
        if (accountCreated_) return loadProfileAfterSignup();
        // Created, a later step failed: the same form resumes that step in the account service.
        return signUp(createdForm_ ? *createdForm_ : *signUpForm);
    }
    if (const auto* complete = std::get_if<CompleteAccountForm>(&*form)) return confirmAccount(*complete);
    confirmMonolithAccount(std::get<ConfirmUserForm>(*form));
}

void SignupProfilViewModel::signUp(const SignUpForm& form) {
    const auto& env = AppEnvironment::current();
    auto request = env.services->account.signUp(form)
                       .mapError([](const SignUpError& error) { return ServiceErrorWrapper{std::make_shared<const SignUpError>(error)}; })
                       .flatMap([services = env.services, userDefaults = env.userDefaults, email = form.email](reactive::Unit) {
                           userDefaults->setValue(foundation::PropertyList(email), KeyValueStorage::Key::currentUserEmail);
                           return services->userProfile.getProfile().mapError(
                               [](const UserProfileServiceError&) { return ServiceErrorWrapper{nullptr}; });
                       });
    std::weak_ptr<SignupProfilViewModel> weak = weak_from_this();
    // Heard at the end: a failure the platform said nothing about, after a send that lost its
    // answer, leaves the outcome unknown, which the last answer alone does not say.
    using Outcome = reactive::Result<UserProfile, ServiceErrorWrapper>;
    auto heard = std::make_shared<std::optional<Outcome>>();
    keepUntilDone(
        asResult(request), [heard](const Outcome& outcome) { *heard = outcome; },
        [weak, form, heard](KeptEnd end) {
            if (!*heard) return;
            const Outcome& outcome = **heard;
            const auto& email = form.email;
            auto self = weak.lock();
            if (outcome.isSuccess()) {
                if (self) return self->handle(outcome.value());
                return signInAfterSignup(outcome.value());
            }
            const auto& signup = outcome.error().signup;
            if (signup && signup->kind() == SignUpError::Kind::tokenToSession &&
                signup->tokenToSessionError() == TokenToSessionError::unconfirmedAccount) {
                // The account exists: the e-mail validation screen names this address, not an earlier one.
                AppEnvironment::current().userDefaults->setValue(foundation::PropertyList(email),
                                                                 KeyValueStorage::Key::currentUserEmail);
            }
            if (!self) return;
            // No try answered: the registry tells her it may not have been saved; the form stays as
            // she left it, for her to send again.
            if (end.outcomeUnknown || outcome.error().isUnknownOutcome()) return self->isLoading.set(false);
            // These failures come after the creation went through: the account exists as sent.
            if (!signup || signup->kind() == SignUpError::Kind::keychain ||
                signup->kind() == SignUpError::Kind::tokenToSession) {
                self->accountWasCreated(form);
            }
            // The platform says the account was made by an earlier send, of a form she changed after
            // its answer was lost: that form is the account's, and the next tap goes on with it.
            // Only then: a lost answer or a refusal leaves the form as she typed it.
            if (signup && signup->kind() == SignUpError::Kind::keptAsFirstSent && signup->keptForm()) {
                self->accountWasCreated(*signup->keptForm());
            }
            // Refused as sent: no account was made, and the form is hers to correct or leave again.
            if (signup && (signup->kind() == SignUpError::Kind::invalidYearOfGraduation ||
                           signup->kind() == SignUpError::Kind::invalidPassword || signup->kind() == SignUpError::Kind::unknown)) {
                self->mayExistFor_.reset();
                self->accountMayExistMessage.set(std::nullopt);
            }
            self->handle(outcome.error());
            self->isLoading.set(false);
        },
        KeptAs::write(WriteKind::signUp).onceSlow([weak, email = form.email] {
            // No form holds her past one time-out: the account may have been made by now, so she
            // is told so, for this address (shown to her, never logged), and may go on to sign in
            // with it, which finds the account if the platform made it. No way back: what it may
            // have been made with cannot change.
            auto self = weak.lock();
            if (!self || self->isAccountCreated()) return;
            self->mayExistFor_ = email;
            self->accountMayExistMessage.set(localized("signup_account_may_exist_message", {{"email", email}}));
        }));
}

void SignupProfilViewModel::goOnToSignIn() {
    if (!mayExistFor_) return;
    navigationSubject_.send(SignupNavigation::signIn(*mayExistFor_));
}

void SignupProfilViewModel::accountWasCreated(const SignUpForm& form) {
    if (createdForm_) return;
    createdForm_ = form;
    // The locked form shows the account's details as they were sent, whatever a field said since.
    signupInformations->firstname.set(form.firstName);
    signupInformations->lastname.set(form.lastName);
    signupInformations->graduationYear.set(form.yearOfGraduation);
    graduationYearValue.set(std::to_string(form.yearOfGraduation));
    accountCreatedMessage.set(localized("signup_profil_account_created_message", {{"email", form.email}}));
}

void SignupProfilViewModel::loadProfileAfterSignup() {
    const auto& env = AppEnvironment::current();
    std::weak_ptr<SignupProfilViewModel> weak = weak_from_this();
    keepUntilDone(asResult(env.services->userProfile.getProfile()),
                  [weak](const reactive::Result<UserProfile, UserProfileServiceError>& outcome) {
                      auto self = weak.lock();
                      if (outcome.isSuccess()) {
                          if (self) return self->handle(outcome.value());
                          return signInAfterSignup(outcome.value());
                      }
                      if (!self) return;
                      self->handle(ServiceErrorWrapper{nullptr});
                      self->isLoading.set(false);
                  },
                  nullptr, KeptAs::read());
}

void SignupProfilViewModel::confirmAccount(const CompleteAccountForm& form) {
    const auto& env = AppEnvironment::current();
    auto request = env.services->account.updateSession(form).flatMap([services = env.services](reactive::Unit) {
        return services->userProfile.getProfile().mapError([](const UserProfileServiceError&) { return UpdateSessionError(UpdateSessionError::Kind::unknown); });
    });
    std::weak_ptr<SignupProfilViewModel> weak = weak_from_this();
    keepConfirmation(request, [weak](const std::optional<UserProfile>& profile, bool unknown) {
        confirmationEnded(weak, profile, unknown);
    });
}

void SignupProfilViewModel::confirmMonolithAccount(const ConfirmUserForm& form) {
    const auto& env = AppEnvironment::current();
    std::weak_ptr<SignupProfilViewModel> weak = weak_from_this();
    keepConfirmation(env.services->userProfile.confirmUser(form), [weak](const std::optional<UserProfile>& profile, bool unknown) {
        confirmationEnded(weak, profile, unknown);
    });
}

void SignupProfilViewModel::confirmationEnded(const std::weak_ptr<SignupProfilViewModel>& weak,
                                              const std::optional<UserProfile>& profile, bool outcomeUnknown) {
    auto self = weak.lock();
    if (profile) {
        if (self) return self->handle(*profile);
        return signInAfterSignup(*profile);
    }
    if (self) self->handleConfirmationFailure(outcomeUnknown);
}

void SignupProfilViewModel::handleConfirmationFailure(bool outcomeUnknown) {
    // No try answered: the registry tells her it may not have been saved, once.
    if (!outcomeUnknown) bannerConfiguration.set(technicalErrorBanner());
    isLoading.set(false);
}

void SignupProfilViewModel::handle(const UserProfile& userProfile) {
    signInAfterSignup(userProfile);
    isLoading.set(false);
    navigationSubject_.send(SignupNavigation::tutorial());
}

void SignupProfilViewModel::handle(const ServiceErrorWrapper& error) {
    const auto logger = logging::labelled(AppEnvironment::current().monitoring->logger, "SignupProfilViewModel");
    if (!error.signup) {
        accountCreated_ = true;
        bannerConfiguration.set(technicalErrorBanner());
        return;
    }
    switch (error.signup->kind()) {
        case SignUpError::Kind::keychain:
            logger.error("Unable to save token after signup", {{"error", error.signup->keychainError()->what()}});
            bannerConfiguration.set(technicalErrorBanner());
            return;
        case SignUpError::Kind::tokenToSession:
            logger.error("Fail to transform connect token to session", {{"error", error.description()}});
            if (error.signup->tokenToSessionError() == TokenToSessionError::unconfirmedAccount) {
                // The account exists and waits for its address to be confirmed: a sign-up all the same.
                navigationSubject_.send(SignupNavigation::emailValidation());
                AppEnvironment::current().attributionClient->trackEvent(AttributionClient::Event::signUp);
                return;
            }
            bannerConfiguration.set(technicalErrorBanner());
            return;
        case SignUpError::Kind::invalidEmail:
            bannerConfiguration.set(errorBannerFor("signup_email_already_used_message"));
            return;
        case SignUpError::Kind::keptAsFirstSent:
            bannerConfiguration.set(errorBannerFor("signup_kept_as_first_sent_message"));
            return;
        case SignUpError::Kind::invalidYearOfGraduation:
        case SignUpError::Kind::invalidPassword:
        case SignUpError::Kind::unknown:
            bannerConfiguration.set(technicalErrorBanner());
            return;
    }
}

}  // namespace kestrova
