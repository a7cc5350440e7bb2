/*
 * Records what it is told in a State struct guarded by one mutex, and state() returns a copy of
 * it. launch stores the configuration and sets the started flag that reportAttribution requires,
 * while the tracking calls are recorded whether or not launch has run. Completions and delegate
 * calls run after the mutex is released, so they may call back into this object.
 */
#include "monitoring/attribution/AttributionSdk.h"

#include <algorithm>

#include "clients/Configuration/DeploymentSettings.h"

namespace kestrova {
namespace {

// These integers must stay in step with AttributionClient::TrackingAuthorizationStatus, because
// statusFromRaw casts them straight back to that enum.
int statusFromSetting(const std::string& text) {
    if (text == "notDetermined") return 0;
    if (text == "restricted") return 1;
    if (text == "authorized") return 3;
    return 2;
}

}  // namespace

bool AttributionSdk::Configuration::isValid() const {
    // all_of is true for an empty range, so it is the length check that rejects an empty token.
    const bool tokenOk = appToken.size() == 12 && std::all_of(appToken.begin(), appToken.end(), [](char c) {
                             return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                         });
    return tokenOk && (environment == "sandbox" || environment == "production");
}

AttributionSdk::AttributionSdk()
    : authorizationStatus_(statusFromSetting(DeploymentSettings::shared().text("attribution.trackingAuthorizationStatus"))) {}

void AttributionSdk::launch(const std::optional<Configuration>& configuration) {
    if (!configuration) return;
    // A second launch replaces the configuration and the delegate but keeps the calls recorded so
    // far.
    std::lock_guard lock(mutex_);
    state_.started = true;
    state_.appToken = configuration->appToken;
    state_.environment = configuration->environment;
    state_.needsCost = configuration->needsCost;
    delegate_ = configuration->delegate;
}

void AttributionSdk::trackEvent(std::string token) {
    std::lock_guard lock(mutex_);
    state_.trackedEventTokens.push_back(std::move(token));
}

void AttributionSdk::appWillOpen(std::string url) {
    std::lock_guard lock(mutex_);
    state_.openedURLs.push_back(std::move(url));
}

void AttributionSdk::setPushToken(std::string token) {
    std::lock_guard lock(mutex_);
    state_.pushTokens.push_back(std::move(token));
}

void AttributionSdk::setOffline(bool offline) {
    std::lock_guard lock(mutex_);
    state_.offline = offline;
}

void AttributionSdk::trackMeasurementConsent(bool consent) {
    std::lock_guard lock(mutex_);
    state_.measurementConsents.push_back(consent);
}

void AttributionSdk::trackThirdPartySharing(bool enabled) {
    std::lock_guard lock(mutex_);
    state_.thirdPartySharing.push_back(enabled);
}

int AttributionSdk::appTrackingAuthorizationStatus() const {
    std::lock_guard lock(mutex_);
    return authorizationStatus_;
}

void AttributionSdk::requestAppTrackingAuthorization(const std::function<void(int)>& completion) {
    int status;
    {
        // The status is copied inside this block and the completion runs outside it. std::mutex is
        // not recursive, so a completion that asked for the status again would deadlock if the
        // lock were still held.
        std::lock_guard lock(mutex_);
        ++state_.authorizationRequests;
        status = authorizationStatus_;
    }
    if (completion) completion(status);
}

void AttributionSdk::reportAttribution(const std::optional<Attribution>& attribution) {
    std::shared_ptr<AttributionSdkDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        if (!state_.started) return;
        // Taking an owning pointer keeps the delegate alive through the call below. It is null
        // when the delegate is already gone, and the attribution is then dropped.
        delegate = delegate_.lock();
    }
    if (delegate) delegate->attributionChanged(attribution);
}

void AttributionSdk::setAuthorizationStatus(int raw) {
    std::lock_guard lock(mutex_);
    authorizationStatus_ = raw;
}

AttributionSdk::State AttributionSdk::state() const {
    std::lock_guard lock(mutex_);
    // The copy is made before the guard unlocks, so the caller gets a consistent snapshot.
    return state_;
}

}  // namespace kestrova
