#include "app/auth/EmailValidationViewModel.h"

#include <atomic>
#include <optional>

#include "AccountService/AccountService.h"
#include "Analytics/AnalyticsType.h"
#include "NetworkKit/AuthenticationService.h"
#include "UserProfileService/UserProfileService.h"
#include "app/auth/SignInSteps.h"
#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/Localized.h"
#include "app/ui/ErrorBanner.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "clients/Localization/Localization.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/Result.h"
#include "platform/ui/UIApplication.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

// One failure type for the chains that start from the keychain.
struct FlowFailure {
    // `sentByAnEarlierTry`: refused as too soon after a try whose answer was lost, which was sent.
    enum class Kind { noToken, keychain, rateLimited, invalidToken, other, sentByAnEarlierTry };
    Kind kind = Kind::other;
    // Sent and never answered: the e-mail may have gone. The kept request sends it again.
    bool outcomeUnknown = false;
    // The server said nothing about the sending (not reached, cut, timed out, 5xx or 429): after a
    // try whose answer was lost, no refusal.
    bool unanswered = false;

    bool isOutcomeUnknown() const { return outcomeUnknown; }
    bool isUnanswered() const { return unanswered || outcomeUnknown; }
    static FlowFailure fromKeychain(const KeychainAccessorError& error) {
        return {error.kind() == KeychainAccessorError::Kind::noData ? Kind::noToken : Kind::keychain};
    }
};

}  // namespace

const std::vector<EmailValidationViewModel::EmailClient>& EmailValidationViewModel::allEmailClients() {
    static const std::vector<EmailClient> all{EmailClient::gmail, EmailClient::outlook, EmailClient::yahoo, EmailClient::apple};
    return all;
}

foundation::URL EmailValidationViewModel::launchURL(EmailClient client) {
    const char* text = "message://";
    switch (client) {
        case EmailClient::gmail:
            text = "googlegmail://";
            break;
        case EmailClient::outlook:
            text = "ms-outlook://";
            break;
        case EmailClient::yahoo:
            text = "ymail://";
            break;
        case EmailClient::apple:
            break;
    }
    return *foundation::URL::fromString(text);
}

std::shared_ptr<EmailValidationViewModel> EmailValidationViewModel::make(
    std::shared_ptr<AuthenticationServiceType> authenticationService) {
    auto model = std::make_shared<EmailValidationViewModel>(Token{}, std::move(authenticationService));
    std::weak_ptr<EmailValidationViewModel> weak = model;
    // No re-login now: the first one comes with the first return to the foreground.
    model->cancellables.insert(
        foundation::NotificationCenter::defaultCenter()
            .publisher(ui::UIApplicationWillEnterForegroundNotification)
            .sink([weak](const foundation::Notification&) {
                if (auto self = weak.lock()) self->signinUser();
            }));
    return model;
}

EmailValidationViewModel::EmailValidationViewModel(Token, std::shared_ptr<AuthenticationServiceType> service)
    : authenticationService(std::move(service)) {
    // The subjects are declared after the publishers that show them.
    didSigninSucceed = didSigninSucceedSubject.eraseToAnyPublisher();
    redirectToSignup = redirectToSignupSubject.eraseToAnyPublisher();
    const auto& env = AppEnvironment::current();
    const auto& localization = *env.localization;
    title = localization.localize("mail_validation_view_title");
    description = localization.localize("mail_validation_view_description");
    wrongMailButtonTitle = localization.localize("mail_validation_view_wrong_mail_bt");
    resendEmailButtonTitle = localization.localize("mail_validation_view_resend_email_bt");
    openEmailAppButtonTitle = localization.localize("mail_validation_view_open_email_app_bt");
    userEmailPlaceholder = localization.localize("signin_email_textfield_placeholder");
    userEmail = env.userDefaults->getString(KeyValueStorage::Key::currentUserEmail).value_or("");
    for (EmailClient client : allEmailClients()) {
        if (env.application->canOpenURL(launchURL(client))) mailClientsAvailable.push_back(client);
    }
}

void EmailValidationViewModel::didTapOnRedirectToSignup() {
    const auto& env = AppEnvironment::current();
    const auto cleared = env.tokenKeychainAccessor->clearToken();
    if (cleared.isFailure()) env.monitoring->logger.error("Clear token failed", {{"error", cleared.error().what()}});
    redirectToSignupSubject.send(reactive::Unit{});
}

void EmailValidationViewModel::openMailClient() {
    const auto& env = AppEnvironment::current();
    if (mailClientsAvailable.empty()) {
        env.monitoring->logger.error("No mail client available on this device");
        return;
    }
    env.analytics->track(TrackingEvent::openEmailApp());
    env.application->openURL(launchURL(mailClientsAvailable.front()));
}

void EmailValidationViewModel::resendEmail() {
    // One on its way is enough: a second would only meet the platform's one-a-minute limit.
    if (isSendingEmail.get()) return;
    const auto& env = AppEnvironment::current();
    isSendingEmail.set(true);
    std::weak_ptr<EmailValidationViewModel> weak = weak_from_this();
    using Outcome = reactive::Result<reactive::Unit, FlowFailure>;
    reactive::AnyPublisher<Outcome, reactive::Never> request =
        env.tokenKeychainAccessor->getToken()
            .mapError([](const KeychainAccessorError& error) { return FlowFailure::fromKeychain(error); })
            // The clients of this call: the token may be read off the main thread.
            // The same request is sent again after a lost answer: her tap is tracked once.
            .flatMap([analytics = env.analytics, services = env.services,
                      tracked = std::make_shared<std::atomic<bool>>(false)](const TokenData& token) {
                // Only a lost answer sends it again: a try after the first follows one that may have
                // gone through.
                const bool sentBefore = tracked->exchange(true);
                if (!sentBefore) analytics->track(TrackingEvent::resendValidationLink());
                return services->account.sendConfirmationEmail(token.accessToken)
                    .mapError([sentBefore](const SendConfirmationEmailError& error) {
                        switch (error.kind()) {
                            case SendConfirmationEmailError::Kind::rateLimited:
                                // The one-a-minute limit met right after a lost try: that try sent it.
                                if (sentBefore) return FlowFailure{FlowFailure::Kind::sentByAnEarlierTry};
                                return FlowFailure{FlowFailure::Kind::rateLimited};
                            case SendConfirmationEmailError::Kind::invalidToken:
                                return FlowFailure{FlowFailure::Kind::invalidToken};
                            case SendConfirmationEmailError::Kind::unknown:
                                break;
                        }
                        return FlowFailure{FlowFailure::Kind::other, error.isUnknownOutcome(), error.isUnanswered()};
                    });
            })
            .map([](const reactive::Unit&) { return Outcome::success(reactive::Unit{}); })
            .catchError([](const FlowFailure& failure) {
                if (failure.kind == FlowFailure::Kind::sentByAnEarlierTry) return reactive::Just(Outcome::success(reactive::Unit{}));
                return reactive::Just(Outcome::failure(failure));
            });
    // Sent, it runs to its end whatever becomes of the screen, and speaks only to the session it
    // was sent from.
    // Heard at the end: a failure the server said nothing about, after a try that lost its answer,
    // leaves the outcome unknown, which the last answer alone does not say.
    auto heard = std::make_shared<std::optional<Outcome>>();
    keepUntilDone(
        std::move(request), [heard](const Outcome& outcome) { *heard = outcome; },
        [weak, heard](KeptEnd end) {
            auto self = weak.lock();
            if (!self || !*heard) return;
            const Outcome& outcome = **heard;
            if (outcome.isSuccess()) {
                self->snackbarViewModel.set(
                    SnackbarViewModel{SnackbarViewModel::SnackbarType::information, localized("mail_validation_view_snackbar_title")});
            } else if (!end.outcomeUnknown && !outcome.error().isOutcomeUnknown()) {
                // No try answered is told by the registry of her writes, once: nothing here.
                switch (outcome.error().kind) {
                    case FlowFailure::Kind::invalidToken:
                    case FlowFailure::Kind::other:
                        self->bannerViewModel.set(technicalErrorBanner());
                        break;
                    case FlowFailure::Kind::noToken:
                        AppEnvironment::current().monitoring->logger.error("Try to resend email but no access token available");
                        break;
                    case FlowFailure::Kind::rateLimited:
                    case FlowFailure::Kind::keychain:
                    case FlowFailure::Kind::sentByAnEarlierTry:
                        break;
                }
            }
            self->isSendingEmail.set(false);
        },
        KeptAs::write(WriteKind::change));
}

void EmailValidationViewModel::signinUser() {
    // Several returns to the foreground in a row start one re-login, not one each: their answers
    // would sign the student in once per request.
    if (isConnecting.get()) return;
    const auto& env = AppEnvironment::current();
    isConnecting.set(true);
    std::weak_ptr<EmailValidationViewModel> weak = weak_from_this();
    auto service = authenticationService;
    auto relogin =
        env.tokenKeychainAccessor->getToken()
            .mapError([](const KeychainAccessorError& error) { return FlowFailure::fromKeychain(error); })
            .flatMap([service, services = env.services](const TokenData& token) {
                return service->tokenToSession(TokenToSessionForm{token.accessToken})
                    .mapError([](const TokenToSessionError&) { return FlowFailure{}; })
                    // On the network's queue: the services of this call, not the shared value then.
                    .flatMap([services](const reactive::Unit&) {
                        return services->userProfile.getProfile().mapError(
                            [](const UserProfileServiceError&) { return FlowFailure{}; });
                    });
            });
    cancellables.insert(relogin.materialize().receiveOn(env.scheduler).sink(
        [weak](const reactive::Event<UserProfile, FlowFailure>& event) {
            auto self = weak.lock();
            if (!self) return;
            const auto& current = AppEnvironment::current();
            if (event.isValue()) {
                signInEverywhere(event.value(), false);
                current.userDefaults->delete_(KeyValueStorage::Key::didSignedUpCcWithoutSso);
                self->didSigninSucceedSubject.send(reactive::Unit{});
                self->isConnecting.set(false);
                return;
            }
            if (event.isFailure() && event.error().kind == FlowFailure::Kind::noToken) {
                current.monitoring->logger.error("Try to re-log user but no access token available");
            }
            // Still unconfirmed (the usual answer), refused or unreachable: the screen stays.
            if (self->isConnecting.get()) self->isConnecting.set(false);
        }));
}

}  // namespace kestrova
