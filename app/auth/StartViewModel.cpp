#include "app/auth/StartViewModel.h"

#include "AccountService/AccountService.h"
#include "app/auth/SessionOutcome.h"
#include "app/auth/SignInSteps.h"
#include "app/auth/ThirdPartyConsent.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/BundleClient/BundleClient.h"
#include "clients/Configuration/DeploymentSettings.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/Localization/Localization.h"
#include "monitoring/Monitoring.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

using reactive::AnyPublisher;
using reactive::Never;
using LaunchAction = StartViewModel::NavigationAction;
using Decision = StartViewModel::Decision;

// The system on which the program runs asks for tracking authorisation itself.
constexpr bool kSystemAsksTrackingAuthorization = true;

bool isNoStoredToken(const RetrieveSessionError& error) {
    if (error.kind() != RetrieveSessionError::Kind::keychain) return false;
    const auto* keychain = error.keychainError().as<KeychainAccessorError>();
    return keychain && keychain->kind() == KeychainAccessorError::Kind::noData;
}

// A check that got no answer rather than a refusal: the connection failed or timed out, or the
// server failed, whether at the web session, at a later call of the check (the user info, the
// school search) or at the profile. A refused session (403 included) or an answer that cannot be
// read is an answer: it ends the session like any other failure.
bool isUnanswered(const RetrieveSessionError& error) { return error.isConnectionFailure(); }

Decision decision(std::optional<LaunchAction> action, std::optional<UserProfile> signIn = std::nullopt,
                  bool logout = false) {
    Decision made;
    made.action = std::move(action);
    made.signIn = std::move(signIn);
    made.logout = logout;
    return made;
}

Decision decideNavigationAction(const SessionOutcome& outcome, const AppEnvironment& env) {
    switch (outcome.kind()) {
        case SessionOutcome::Kind::failure: {
            const auto& error = std::get<SessionOutcome::Failure>(outcome.value).error;
            if (isNoStoredToken(error)) return decision(LaunchAction::launchSigninFlow());
            if (error.kind() == RetrieveSessionError::Kind::tokenToSession &&
                error.tokenToSessionError() == TokenToSessionError::unconfirmedAccount &&
                env.userDefaults->getString(KeyValueStorage::Key::currentUserEmail)) {
                return decision(LaunchAction::launchEmailValidationFlow());
            }
            if (isUnanswered(error)) {
                env.monitoring->logger.info("Session check unanswered, keeping the session", {{"error", error.what()}});
                return decision(std::nullopt);
            }
            return decision(LaunchAction::launchSigninFlow(), std::nullopt, true);
        }
        case SessionOutcome::Kind::noValue:
            // The account service knows the student but no school matches their organisation:
            // nothing can be activated, so the session is over.
            env.monitoring->logger.info("Session check found no school for the account");
            return decision(LaunchAction::launchSigninFlow(), std::nullopt, true);
        case SessionOutcome::Kind::connectInfo: {
            const auto& connect = std::get<SessionOutcome::ConnectInfo>(outcome.value);
            return decision(LaunchAction::launchSsoActivationConnect(connect.userInfo, connect.school));
        }
        case SessionOutcome::Kind::profile:
            break;
    }
    const UserProfile& profile = std::get<SessionOutcome::Profile>(outcome.value).profile;
    if (!profile.isFullySignedUp) return decision(LaunchAction::launchSsoActivationMonolith(profile));
    if (!profile.school.intranet || profile.school.hasSso) return decision(LaunchAction::launchMainFlow(), profile);
    if (env.userDefaults->getBool(KeyValueStorage::Key::didSignedUpCcWithoutSso)) {
        return decision(LaunchAction::launchOnboardingFlow(), profile);
    }
    return decision(LaunchAction::launchMainFlow(), profile);
}

// On the queue on which the attribution client answers the prompt.
void handleTrackingAuthorization(const AppEnvironment& env, AttributionClient::TrackingAuthorizationStatus status) {
    env.attributionClient->start();
    switch (status) {
        case AttributionClient::TrackingAuthorizationStatus::restricted:
        case AttributionClient::TrackingAuthorizationStatus::denied:
            saveThirdPartyConsent(env, false);
            break;
        case AttributionClient::TrackingAuthorizationStatus::authorized:
            saveThirdPartyConsent(env, true);
            break;
        case AttributionClient::TrackingAuthorizationStatus::notDetermined:
            break;
    }
}

void requestTrackingConsent(bool shouldAsk) {
    const auto& env = AppEnvironment::current();
    const auto& attribution = *env.attributionClient;
    const auto status = attribution.trackingAuthorizationStatus();
    switch (status) {
        case AttributionClient::TrackingAuthorizationStatus::notDetermined: {
            // The answer comes later, on the client's queue: it goes to the clients of now. The
            // attribution client, which may keep this completion until the prompt is answered, is
            // held weakly so that the two do not keep each other alive.
            auto held = std::make_shared<AppEnvironment>(env);
            std::weak_ptr<AttributionClient> client = held->attributionClient;
            held->attributionClient = nullptr;
            attribution.requestTrackingAuthorization(
                [held, client](AttributionClient::TrackingAuthorizationStatus answer) {
                    auto attributionClient = client.lock();
                    if (!attributionClient) return;
                    AppEnvironment answering = *held;
                    answering.attributionClient = std::move(attributionClient);
                    handleTrackingAuthorization(answering, answer);
                });
            return;
        }
        case AttributionClient::TrackingAuthorizationStatus::restricted:
        case AttributionClient::TrackingAuthorizationStatus::denied:
            attribution.start();
            if (shouldAsk) saveThirdPartyConsent(false);
            return;
        case AttributionClient::TrackingAuthorizationStatus::authorized:
            attribution.start();
            if (shouldAsk) saveThirdPartyConsent(true);
            return;
    }
}

}  // namespace

StartViewModel::StartViewModel() : navigationAction(navigationActionPublisher.eraseToAnyPublisher()) {}

void StartViewModel::launch() {
    const auto& env = AppEnvironment::current();
    auto version = env.services->config.config(ConfigForm(env.bundle->shortVersionString()));
    // One check for both subscribers below: they join a subject first, then the check is
    // started into it, so neither can miss an answer that comes back at once.
    reactive::PassthroughSubject<RetrieveSessionResponse, RetrieveSessionError> sessionSubject;
    auto session = sessionSubject.eraseToAnyPublisher();

    // This launch's environment, for the steps that run on the network's queue.
    auto launchEnvironment = std::make_shared<const AppEnvironment>(env);
    auto decisions =
        // The steps on the network's queue use this launch's environment, never the shared value
        // at that later moment: it may have been replaced, or freed with a test's scope, meanwhile.
        oneOutcome(session.flatMap([launchEnvironment](const RetrieveSessionResponse& response) {
            return loadSessionOutcome(response, *launchEnvironment->services);
        })).map([launchEnvironment](const SessionOutcome& outcome) {
            return decideNavigationAction(outcome, *launchEnvironment);
        });

    std::weak_ptr<StartViewModel> weak = weak_from_this();
    cancellables.insert(version.zip(decisions).receiveOn(env.scheduler).sink(
        [weak, launchEnvironment](const std::tuple<ConfigResponse::VersionStatus, Decision>& pair) {
            // The session, analytics, flags and messaging are the main queue's: the decision only
            // says what to do with them.
            const Decision& decision = std::get<1>(pair);
            if (decision.signIn) signInEverywhere(*launchEnvironment, *decision.signIn, false);
            if (decision.logout) launchEnvironment->sessionManager->didLogout();
            if (auto self = weak.lock()) self->handleLaunchResult(std::get<0>(pair), decision);
        }));

    cancellables.insert(
        session.catchError([](const RetrieveSessionError&) { return reactive::AnyPublisher<RetrieveSessionResponse, Never>(); })
            .filter([](const RetrieveSessionResponse& response) {
                return response.kind() == RetrieveSessionResponse::Kind::ok;
            })
            // Both steps run on the network's queue: the services and the logger are this launch's,
            // held here, not read from the environment there (it may be replaced meanwhile).
            .flatMap([services = env.services](const RetrieveSessionResponse&) {
                return services->account.shouldUpdateScope();
            })
            .sink([monitoring = env.monitoring](bool shouldUpdate) {
                monitoring->logger.info("user should update scope result",
                                        {{"should_update_scope", shouldUpdate ? "true" : "false"}});
            }));

    cancellables.insert(env.services->account.checkSession().sink(
        [sessionSubject](reactive::Completion<RetrieveSessionError> completion) { sessionSubject.send(std::move(completion)); },
        [sessionSubject](RetrieveSessionResponse response) { sessionSubject.send(std::move(response)); }));

    if (kSystemAsksTrackingAuthorization) {
        env.scheduler->scheduleAfter(0.5, [] { requestTrackingConsent(shouldAskThirdPartyConsent()); });
    }
}

void StartViewModel::handleLaunchResult(ConfigResponse::VersionStatus versionStatus, const Decision& decision) {
    using Status = ConfigResponse::VersionStatus;
    if (versionStatus == Status::updateRequired) {
        alertViewModel.set(updateAlertViewModel(std::nullopt));
        return;
    }
    if (!decision.action) {
        alertViewModel.set(retryAlertViewModel());
        return;
    }
    if (versionStatus == Status::updateAvailable) {
        alertViewModel.set(updateAlertViewModel(decision.action));
        return;
    }
    navigationActionPublisher.send(*decision.action);
}

AlertViewModel StartViewModel::updateAlertViewModel(std::optional<NavigationAction> available) const {
    const auto& localization = *AppEnvironment::current().localization;
    auto update = AlertButtonViewModel::defaultButton(localization.localize("button_update_now_title"), [] { openStorePage(); });
    if (!available) {
        return {localization.localize("update_required_title"), localization.localize("update_required_message"),
                std::move(update), std::nullopt};
    }
    std::weak_ptr<const StartViewModel> weak = weak_from_this();
    auto later = AlertButtonViewModel::cancel(localization.localize("button_update_later_title"),
                                              [weak, action = *available] {
                                                  if (auto self = weak.lock()) self->navigationActionPublisher.send(action);
                                              });
    return {localization.localize("update_available_title"), localization.localize("update_available_message"),
            std::move(update), std::move(later)};
}

AlertViewModel StartViewModel::retryAlertViewModel() {
    const auto& localization = *AppEnvironment::current().localization;
    std::weak_ptr<StartViewModel> weak = weak_from_this();
    auto retry = AlertButtonViewModel::defaultButton(localization.localize("button_retry_title"), [weak] {
        // After the alert has closed, so a fresh alert is not cleared with it.
        AppEnvironment::current().scheduler->schedule([weak] {
            if (auto self = weak.lock()) self->launch();
        });
    });
    return {localization.localize("launch_connection_error_title"), localization.localize("technical_error_message"),
            std::move(retry), std::nullopt};
}

void StartViewModel::openStorePage() {
    const auto& application = *AppEnvironment::current().application;
    const auto url = foundation::URL::fromString(storePageURL());
    if (url && application.canOpenURL(*url)) application.openURL(*url);
}

std::string storePageURL() {
    return DeploymentSettings::shared().value("appStore.pageURL").value_or("store://apps/kestrova");
}

}  // namespace kestrova
