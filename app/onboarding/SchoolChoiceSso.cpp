// The school choice's single sign-on activation: the account service's page for the school in a
// web authentication session, then the session retrieval, whose outcome completes an account made
// through single sign-on, confirms a legacy one, or signs the student in.
#include "ABTesting/ABTesting.h"
#include "AccountService/AccountService.h"
#include "Analytics/AnalyticsType.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/onboarding/SchoolChoiceViewModel.h"
#include "app/ui/ErrorBanner.h"
#include "monitoring/Monitoring.h"
#include "monitoring/attribution/AttributionClient.h"
#include "monitoring/messaging/MessagingClient.h"
#include "platform/logging/Labelled.h"
#include "services/Services/Services.h"

namespace kestrova {

void SchoolChoiceViewModel::startSsoActivation(const SchoolAutoComplete& school) {
    const WebAuthenticationConnectionInfo info{school.organizationDomain, school.name, school.logoUrl, school.entityColor,
                                               school.qzConnectHasSso};
    auto session = authenticationSession_.create(std::nullopt, info, connectState_);
    std::weak_ptr<SchoolChoiceViewModel> weak = weak_from_this();
    // Session states are handled where the session delivers them.
    authenticationSessionCancellable_ = session.state.sink([weak, school](const WebAuthenticationSessionState& sessionState) {
        auto self = weak.lock();
        if (!self) return;
        // The page answered: a sign-in link arriving after this belongs to no attempt.
        self->attemptUnderWay_ = false;
        self->didReceive(sessionState, school);
    });
    attemptUnderWay_ = true;
    session.start();
    currentSession_ = std::move(session);
}

void SchoolChoiceViewModel::listenForCallbackLinks() {
    const auto& router = AppEnvironment::current().router;
    std::weak_ptr<SchoolChoiceViewModel> weak = weak_from_this();
    // What the router hands a new subscriber was there before this attempt began (the link kept
    // for the signed-in flow): never its answer, so it is let go.
    auto subscribing = std::make_shared<bool>(true);
    router->action()
        .sink([weak, subscribing](const NavigationAction& action) {
            auto self = weak.lock();
            if (!self || *subscribing || action.kind() != NavigationAction::Kind::oauth || !action.url()) return;
            // Only the answer to the attempt under way, and only once: a link for an attempt that
            // has ended (answered, cancelled, failed) or for another state starts nothing.
            if (!self->attemptUnderWay_) return;
            if (!redirectAnswersState(*action.url(), self->connectState_)) {
                logging::labelled(AppEnvironment::current().monitoring->logger, "SchoolChoiceViewModel")
                    .warning("sign-in link of another attempt ignored");
                return;
            }
            self->attemptUnderWay_ = false;
            if (self->currentSession_) self->currentSession_->cancel();
            self->retrieveSession(*action.url());
        })
        .store(cancellables);
    *subscribing = false;
}

void SchoolChoiceViewModel::didReceive(const WebAuthenticationSessionState& sessionState, const SchoolAutoComplete&) {
    switch (sessionState.kind()) {
        case WebAuthenticationSessionState::Kind::success:
            retrieveSession(*sessionState.url());
            return;
        case WebAuthenticationSessionState::Kind::error:
            handle(*sessionState.sessionError());
            return;
        case WebAuthenticationSessionState::Kind::unknown:
            showTechnicalError();
            return;
    }
}

void SchoolChoiceViewModel::handle(const authservices::ASWebAuthenticationSessionError& error) {
    using Code = authservices::ASWebAuthenticationSessionError::Code;
    // A cancelled page (code 1) is the student's choice: nothing to say.
    if (error.kind() != Code::presentationContextNotProvided && error.kind() != Code::presentationContextInvalid) return;
    showTechnicalError();
    const auto& monitoring = AppEnvironment::current().monitoring;
    logging::labelled(monitoring->logger, "SchoolChoiceViewModel").error("ASWebAuthenticationSessionError", {{"error", error.what()}});
    if (monitoring->notifyError) monitoring->notifyError(error);
}

void SchoolChoiceViewModel::retrieveSession(const foundation::URL& callbackURL) {
    isLoading.set(true);
    const auto& env = AppEnvironment::current();
    std::weak_ptr<SchoolChoiceViewModel> weak = weak_from_this();
    // One outcome per retrieval, a retrieval that ends without a value included: the screen never
    // keeps spinning for an answer that cannot come.
    oneOutcome(env.services->account.retrieveSession(callbackURL, connectState_, std::nullopt)
                   .flatMap([services = env.services](const RetrieveSessionResponse& response) {
                       return loadSessionOutcome(response, *services);
                   }))
        .receiveOn(env.scheduler)
        .sink([weak](const SessionOutcome& outcome) {
            if (auto self = weak.lock()) self->didReceive(outcome);
        })
        .store(cancellables);
}

void SchoolChoiceViewModel::didReceive(const SessionOutcome& outcome) {
    isLoading.set(false);
    if (const auto* failure = std::get_if<SessionOutcome::Failure>(&outcome.value)) {
        handle(failure->error);
    } else if (std::holds_alternative<SessionOutcome::NoValue>(outcome.value)) {
        showTechnicalError();
    } else if (const auto* connect = std::get_if<SessionOutcome::ConnectInfo>(&outcome.value)) {
        navigationPublisher_.send(Navigation::ssoActivationConnect(connect->userInfo, connect->school));
    } else if (const auto& profile = std::get<SessionOutcome::Profile>(outcome.value).profile; profile.isFullySignedUp) {
        finishSsoSignin(profile);
    } else {
        navigationPublisher_.send(Navigation::ssoActivationMonolith(profile));
    }
}

void SchoolChoiceViewModel::handle(const RetrieveSessionError& error) {
    showTechnicalError();
    if (error.kind() == RetrieveSessionError::Kind::keychain) {
        logging::labelled(AppEnvironment::current().monitoring->logger, "SchoolChoiceViewModel")
            .error("fail to store authentication token", {{"error", error.keychainError().description()}});
    }
}

void SchoolChoiceViewModel::finishSsoSignin(const UserProfile& profile) {
    const auto& env = AppEnvironment::current();
    env.sessionManager->sessionSubject.send(Session{Session::State::updated(profile), Session::Event::login});
    env.attributionClient->trackEvent(AttributionClient::Event::signIn);
    env.analytics->update(AnalyticsTraits::userId, profile.userId.uuidString());
    env.analytics->update(AnalyticsTraits::schoolId, profile.school.uuid.uuidString());
    env.messagingClient->changeUser(profile.userId);
    navigationPublisher_.send(Navigation::finishSsoSignin());
}

void SchoolChoiceViewModel::showTechnicalError() {
    errorBanner.set(technicalErrorBanner());
}

}  // namespace kestrova
