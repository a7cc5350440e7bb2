/*
 * Carries a sign-in from a typed address to a banner or a Navigation value. getConnectionInfo()
 * asks which organisation the address belongs to, didReceive() opens a web authentication session
 * for it, and the resulting URL ends up in retrieveSession(). That URL can come from the session
 * itself or from the router, so there are two handle() overloads. `state` links the steps: it goes
 * to the web session, is compared with router links and is sent along when the session is
 * retrieved. isLoading is raised with the first request and stays up across these steps until one
 * of them ends the attempt.
 */
#include "app/auth/SigninOAuthViewModel.h"

#include <algorithm>

#include "AccountService/AccountService.h"
#include "NavigationRouter/NavigationRouter.h"
#include "NetworkKit/AuthenticationService.h"
#include "app/auth/SessionOutcome.h"
#include "app/auth/SignInSteps.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionIdentity.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/ui/ErrorBanner.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/Localization/Localization.h"
#include "monitoring/Monitoring.h"
#include "platform/logging/Labelled.h"
#include "platform/reactive/Just.h"
#include "platform/ui/SystemControllers.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

// Whether a sign-up made on this device, signed out as this sign-in is, has not had its answer:
// the account it creates may not exist yet, so an address or password refused now may be found in
// a moment.
bool signUpOnItsWay() {
    // Outside the class, currentSession() is the free function giving the session identity, not
    // the view model's member of the same name.
    const auto writes = WritesOnTheirWay::shared().unanswered(currentSession());
    // With no unanswered write the result is false, and callers fall back to their ordinary
    // handling.
    return std::any_of(writes.begin(), writes.end(),
                       [](const WritesOnTheirWay::Unanswered& write) { return write.kind == WriteKind::signUp; });
}

// Used for two refusals while a sign-up is pending: an unknown e-mail, and a web page closed by
// the student.
constexpr const char* kAccountMayNotExistYet = "sign_in_account_may_not_exist_yet_error";

}  // namespace

// Subscribing is a second step because weak_from_this() yields an empty pointer until a shared_ptr
// owns the object. Called from the constructor, it would leave closures whose lock() fails each
// time, so typing and router links would have no effect.
std::shared_ptr<SigninOAuthViewModel> SigninOAuthViewModel::make(WebAuthenticationSessionContainer authenticationSession,
                                                                 std::shared_ptr<AuthenticationServiceType> authService) {
    auto model = std::make_shared<SigninOAuthViewModel>(Token{}, std::move(authenticationSession), std::move(authService));
    model->subscribe();
    return model;
}

// `navigation` can be built from navigationSubject here because the header declares the subject
// first, and members are initialised in declaration order whatever the order of this list.
SigninOAuthViewModel::SigninOAuthViewModel(Token, WebAuthenticationSessionContainer container,
                                           std::shared_ptr<AuthenticationServiceType> service)
    : navigation(navigationSubject.eraseToAnyPublisher()), authenticationSession(std::move(container)),
      authService(std::move(service)) {
    const auto& localization = *AppEnvironment::current().localization;
    emailPlaceholder = localization.localize("signin_email_textfield_placeholder");
    title = localization.localize("signin_title");
    nextStepButtonTitle = localization.localize("next_step_button_title");
    supportButtonViewModel =
        std::make_shared<SupportButtonViewModel>("sign_in", ui::MFMailComposeViewController::canSendMail(), DeviceClient::live());
}

void SigninOAuthViewModel::subscribe() {
    std::weak_ptr<SigninOAuthViewModel> weak = weak_from_this();
    // The handler validates the text it is given rather than reading `email` back, since Published
    // sends a value before storing it.
    cancellables.insert(email.publisher().sink([weak](const std::string& text) {
        auto self = weak.lock();
        if (!self) return;
        const bool valid = self->emailValidator.validate(text).kind() == EmailValidator::EmailValidatorResult::Kind::valid;
        // Set only on a change, so keystrokes that leave the validity as it was publish nothing.
        if (self->isNextButtonEnabled.get() != valid) self->isNextButtonEnabled.set(valid);
    }));
    // What the router hands a new subscriber was there before this sign-in began (the link kept
    // for the signed-in flow): never this sign-in's answer, so it is let go.
    subscribing_ = true;
    // An action delivered while sink() is still running finds subscribing_ raised and is dropped;
    // one sent later goes to handle().
    cancellables.insert(AppEnvironment::current().router->action().sink([weak](const NavigationAction& action) {
        if (auto self = weak.lock()) {
            if (!self->subscribing_) self->handle(action);
        }
    }));
    // Must come after sink() has returned: lowered earlier, the flag would let the replayed link
    // through as an answer to this sign-in.
    subscribing_ = false;
}

void SigninOAuthViewModel::getConnectionInfo() {
    // The keyboard's done key also calls this method, so a disabled button alone would not stop a
    // request for an invalid address.
    if (!isNextButtonEnabled.get()) return;
    isLoading.set(true);
    errorBanner.set(std::nullopt);
    std::weak_ptr<SigninOAuthViewModel> weak = weak_from_this();
    // materialize() turns a failure into an event, so a single closure sees both results, and
    // receiveOn() moves it to the app's scheduler before it touches published values. An event
    // that is neither value nor failure is ignored.
    cancellables.insert(authService->getConnectionInfo(email.get())
                               .materialize()
                               .receiveOn(AppEnvironment::current().scheduler)
                               .sink([weak](const reactive::Event<std::vector<GetConnectionInfo>, GetConnectionInfoError>& event) {
                                   auto self = weak.lock();
                                   if (!self) return;
                                   if (event.isValue()) {
                                       self->didReceive(event.value());
                                   } else if (event.isFailure()) {
                                       // Lowered here for a failure only. After a value, loading
                                       // goes on while didReceive() opens the web page.
                                       self->isLoading.set(false);
                                       const auto error = event.error();
                                       if (error == GetConnectionInfoError::unknown) return self->errorBanner.set(technicalErrorBanner());
                                       // unknownEmail with a sign-up still unanswered shows the
                                       // "may not exist yet" message; unknownEmail without one
                                       // shows the invalid e-mail message. An error that is
                                       // neither unknown nor unknownEmail shows the invalid e-mail
                                       // message even while a sign-up is pending.
                                       self->errorBanner.set(errorBannerFor(error == GetConnectionInfoError::unknownEmail && signUpOnItsWay()
                                                                                ? kAccountMayNotExistYet
                                                                                : "sign_in_invalid_email_error"));
                                   }
                               }));
}

void SigninOAuthViewModel::didReceive(const std::vector<GetConnectionInfo>& informations) {
    if (informations.empty()) {
        errorBanner.set(technicalErrorBanner());
        // The address stays out of the log: it identifies the student.
        AppEnvironment::current().monitoring->logger.error("No Connection Info for user");
        isLoading.set(false);
        return;
    }
    // Only the first entry is used, which is why the empty list has to be turned away above.
    const auto& first = informations.front();
    const WebAuthenticationConnectionInfo info{first.organizationDomain, first.entityName, first.entityLogo,
                                               first.entityColor, first.qzConnectHasSso};
    auto session = authenticationSession.create(email.get(), info, state);
    std::weak_ptr<SigninOAuthViewModel> weak = weak_from_this();
    // Subscribed before start() so that a state sent as soon as the session starts is not missed.
    // The single member holds the latest session's subscription, each new attempt replacing the
    // one before.
    authenticationSessionCancellable = session.state.sink([weak](const WebAuthenticationSessionState& sessionState) {
        if (auto self = weak.lock()) self->handle(sessionState);
    });
    session.start();
    // Kept in the member so that the router overload of handle() can cancel the page when the link
    // arrives by that road.
    currentSession = std::move(session);
}

void SigninOAuthViewModel::handle(const WebAuthenticationSessionState& sessionState) {
    switch (sessionState.kind()) {
        case WebAuthenticationSessionState::Kind::success:
            // Relies on a success state carrying a URL. isLoading stays up because
            // retrieveSession() lowers it once the outcome is known.
            retrieveSession(*sessionState.url());
            return;
        case WebAuthenticationSessionState::Kind::error: {
            isLoading.set(false);
            const auto code = sessionState.sessionError()->kind();
            if (code == authservices::ASWebAuthenticationSessionError::Code::presentationContextNotProvided ||
                code == authservices::ASWebAuthenticationSessionError::Code::presentationContextInvalid) {
                errorBanner.set(technicalErrorBanner());
                AppEnvironment::current().monitoring->logger.error("ASWebAuthenticationSessionError",
                                                                   {{"error", sessionState.sessionError()->what()}});
            } else if (code == authservices::ASWebAuthenticationSessionError::Code::canceledLogin && signUpOnItsWay()) {
                // She closed the account service's page, which may have refused an account still
                // being created: she is told so, and to try again in a moment.
                errorBanner.set(errorBannerFor(kAccountMayNotExistYet));
            }
            // The remaining codes, and a cancellation with no sign-up pending, set no banner: the
            // student just gets the form back.
            return;
        }
        case WebAuthenticationSessionState::Kind::unknown:
            // Nothing else will come from this session: the student may try again at once.
            errorBanner.set(technicalErrorBanner());
            isLoading.set(false);
            return;
    }
}

void SigninOAuthViewModel::handle(const NavigationAction& action) {
    // The router publishes other actions too; only an oauth action with a URL can answer this
    // sign-in.
    if (action.kind() != NavigationAction::Kind::oauth || !action.url()) return;
    // A link of another attempt (an older page, another device's sign-in) is no answer to this
    // one: the page the student is typing in stays. The state itself stays out of the log.
    if (!redirectAnswersState(*action.url(), state)) {
        logging::labelled(AppEnvironment::current().monitoring->logger, "SigninOAuthViewModel")
            .warning("sign-in link of another attempt ignored");
        return;
    }
    // The link has already brought the answer, so the web session still open for the same attempt
    // is ended before the URL is used.
    if (currentSession) currentSession->cancel();
    retrieveSession(*action.url());
}

void SigninOAuthViewModel::retrieveSession(const foundation::URL& url) {
    const auto& env = AppEnvironment::current();
    // Stored before the request is sent, so the address is kept whatever the outcome turns out to
    // be.
    env.userDefaults->setValue(foundation::PropertyList(email.get()), KeyValueStorage::Key::currentUserEmail);
    std::weak_ptr<SigninOAuthViewModel> weak = weak_from_this();
    // The stream sunk below carries no separate error: a failed retrieval or load arrives as a
    // SessionOutcome of kind failure, so one switch covers the results.
    auto outcomes = oneOutcome(
        env.services->account.retrieveSession(url, state, std::nullopt)
            // On the network's queue: the services of this call, not the shared value then.
            .flatMap([services = env.services](const RetrieveSessionResponse& response) {
                return loadSessionOutcome(response, *services);
            }));
    cancellables.insert(outcomes.receiveOn(env.scheduler).sink([weak](const SessionOutcome& outcome) {
        auto self = weak.lock();
        if (!self) return;
        // Lowered before the switch, so each branch, including the early returns, leaves the form
        // usable.
        self->isLoading.set(false);
        switch (outcome.kind()) {
            case SessionOutcome::Kind::noValue:
                // No school matches the student's organisation: nothing to sign in to.
                self->errorBanner.set(technicalErrorBanner());
                return;
            case SessionOutcome::Kind::failure: {
                const auto& error = std::get<SessionOutcome::Failure>(outcome.value).error;
                // An unconfirmed account is not shown as an error: the student is sent on to
                // confirm the address. Both checks are needed in this order, as
                // tokenToSessionError() is read only for a failure of kind tokenToSession.
                if (error.kind() == RetrieveSessionError::Kind::tokenToSession &&
                    error.tokenToSessionError() == TokenToSessionError::unconfirmedAccount) {
                    self->navigationSubject.send(Navigation::presentEmailValidationView());
                    return;
                }
                self->errorBanner.set(technicalErrorBanner());
                // The student sees the same banner as for other failures; only the log tells that
                // storing the token was what failed.
                if (error.kind() == RetrieveSessionError::Kind::keychain) {
                    AppEnvironment::current().monitoring->logger.error("fail to store authentication token",
                                                                       {{"error", error.keychainError().description()}});
                }
                return;
            }
            case SessionOutcome::Kind::connectInfo: {
                const auto& connect = std::get<SessionOutcome::ConnectInfo>(outcome.value);
                self->navigationSubject.send(Navigation::ssoActivationConnect(connect.userInfo, connect.school));
                return;
            }
            case SessionOutcome::Kind::profile: {
                const auto& profile = std::get<SessionOutcome::Profile>(outcome.value).profile;
                // An account whose sign-up is incomplete goes to activation and returns before
                // signInEverywhere(), so it is not signed in at this point.
                if (!profile.isFullySignedUp) {
                    self->navigationSubject.send(Navigation::ssoActivationMonolith(profile));
                    return;
                }
                // Done before the navigation event, so that whoever receives
                // finishAuthentification finds the sign-in already carried out.
                signInEverywhere(profile, true);
                self->navigationSubject.send(Navigation::finishAuthentification());
                return;
            }
        }
    }));
}

}  // namespace kestrova
