/*
 * Wires a record of std::function members to an SDK object, so callers work with events, URLs and
 * enum values while the SDK deals in strings and raw integers. live() captures one shared SDK in
 * its closures, turning events into configured tokens and links into redacted text on the way in,
 * and raw statuses into enum values on the way out. Attributions travel the other way, from the
 * SDK through a Delegate to the didAttributionChanged publisher. disabled() fills the same members
 * with functions that do nothing or answer denied.
 */
#include "monitoring/attribution/AttributionClient.h"

#include <array>

#include "clients/Configuration/DeploymentSettings.h"
#include "monitoring/LogRedaction.h"

namespace kestrova {
namespace {

// Both token lookups read this table, so a new Event needs a row here and a larger size. With
// fewer rows than the stated size, the remaining ones would hold a null key, which cannot be
// appended to a string.
constexpr std::array<std::pair<AttributionClient::Event, const char*>, 10> kEventKeys{{
    {AttributionClient::Event::signUp, "signUp"},
    {AttributionClient::Event::signIn, "signIn"},
    {AttributionClient::Event::resumeUploaded, "resumeUploaded"},
    {AttributionClient::Event::contractSearchedFilled, "contractSearchedFilled"},
    {AttributionClient::Event::applyJobAd, "applyJobAd"},
    {AttributionClient::Event::jobAdClicked, "jobAdClicked"},
    {AttributionClient::Event::jobAdSaved, "jobAdSaved"},
    {AttributionClient::Event::shortlistable, "shortlistable"},
    {AttributionClient::Event::experience, "experience"},
    {AttributionClient::Event::eventViewed, "eventViewed"},
}};

// A raw value outside the enum, such as 7, becomes denied, so an unknown answer is treated as no
// permission.
AttributionClient::TrackingAuthorizationStatus mapStatus(int raw) {
    return AttributionClient::statusFromRaw(raw).value_or(AttributionClient::TrackingAuthorizationStatus::denied);
}

}  // namespace

void AttributionClient::Delegate::attributionChanged(const std::optional<Attribution>& attribution) {
    if (attribution) didAttributionChangedSubject.send(*attribution);
}

std::string AttributionClient::token(Event event) {
    for (const auto& [candidate, key] : kEventKeys)
        if (candidate == event) return DeploymentSettings::shared().text(std::string("attribution.event.") + key);
    // Reached only for an Event that has no row in the table.
    return {};
}

// The reverse of token(), comparing against each configured value in table order. If two events
// are configured with the same token, the earlier row wins.
std::optional<AttributionClient::Event> AttributionClient::eventFromToken(std::string_view token) {
    for (const auto& [event, key] : kEventKeys) {
        const auto value = DeploymentSettings::shared().value(std::string("attribution.event.") + key);
        // Skipping empty settings keeps an empty token from matching an event that is configured
        // as blank.
        if (value && !value->empty() && *value == token) return event;
    }
    return std::nullopt;
}

std::string AttributionClient::appToken() {
    // Formed at run time from its two halves.
    const auto& settings = DeploymentSettings::shared();
    return settings.text("attribution.appTokenPrefix") + settings.text("attribution.appTokenSuffix");
}

std::string_view AttributionClient::environmentText(Environment environment) {
    // Staging maps to "sandbox", one of the two words that Configuration::isValid accepts.
    return environment == Environment::production ? "production" : "sandbox";
}

std::optional<AttributionClient::TrackingAuthorizationStatus> AttributionClient::statusFromRaw(int raw) {
    // The range is checked before the cast because static_cast would also accept a number with no
    // enumerator: 3 gives authorized, 4 gives nullopt.
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<TrackingAuthorizationStatus>(raw);
}

std::string AttributionClient::withoutSecrets(const foundation::URL& url) {
    return withoutSignInQuery(url.absoluteString());
}

// Each call creates its own SDK, so two clients made this way do not share recorded state.
AttributionClient AttributionClient::live(Environment environment, const KeyValueStorage&) {
    return live(environment, std::make_shared<AttributionSdk>());
}

AttributionClient AttributionClient::live(Environment environment, std::shared_ptr<AttributionSdk> sdk) {
    // The SDK configuration holds the delegate only weakly; the start closure and the publisher
    // below own it.
    auto delegate = std::make_shared<Delegate>();
    AttributionClient client;
    client.start = [sdk, delegate, environment] {
        // Settings are read when start is called, not when the client is built.
        AttributionSdk::Configuration configuration;
        configuration.appToken = appToken();
        configuration.environment = std::string(environmentText(environment));
        std::optional<AttributionSdk::Configuration> accepted;
        // An invalid configuration, for example one with an empty app token, leaves accepted
        // empty, and launch then returns without starting anything.
        if (configuration.isValid()) {
            configuration.needsCost = true;
            configuration.delegate = delegate;
            accepted = std::move(configuration);
        }
        sdk->launch(accepted);
    };
    client.trackEvent = [sdk](Event event) { sdk->trackEvent(token(event)); };
    client.appWillOpen = [sdk](const foundation::URL& url) { sdk->appWillOpen(withoutSecrets(url)); };
    client.setPushToken = [sdk](const std::string& pushToken) { sdk->setPushToken(pushToken); };
    client.setOffline = [sdk](bool offline) { sdk->setOffline(offline); };
    client.trackMeasurementConsent = [sdk](bool consent) { sdk->trackMeasurementConsent(consent); };
    client.trackThirdPartySharing = [sdk](bool enabled) { sdk->trackThirdPartySharing(enabled); };
    client.trackingAuthorizationStatus = [sdk] { return mapStatus(sdk->appTrackingAuthorizationStatus()); };
    client.requestTrackingAuthorization = [sdk](std::function<void(TrackingAuthorizationStatus)> completion) {
        sdk->requestAppTrackingAuthorization([completion](int raw) {
            if (completion) completion(mapStatus(raw));
        });
    };
    // The publisher keeps the delegate alive as long as the record.
    client.didAttributionChanged =
        delegate->didAttributionChanged.handleEvents({.receiveOutput = [delegate](const Attribution&) {}});
    return client;
}

AttributionClient AttributionClient::disabled() {
    // Every function member gets a body, since calling an empty std::function throws
    // std::bad_function_call.
    AttributionClient client;
    client.start = [] {};
    client.trackEvent = [](Event) {};
    client.appWillOpen = [](const foundation::URL&) {};
    client.setPushToken = [](const std::string&) {};
    client.setOffline = [](bool) {};
    client.trackMeasurementConsent = [](bool) {};
    client.trackThirdPartySharing = [](bool) {};
    client.trackingAuthorizationStatus = [] { return TrackingAuthorizationStatus::denied; };
    client.requestTrackingAuthorization = [](std::function<void(TrackingAuthorizationStatus)> completion) {
        if (completion) completion(TrackingAuthorizationStatus::denied);
    };
    // No handle to this subject is kept for sending, so no attribution is ever published through
    // it.
    client.didAttributionChanged = reactive::PassthroughSubject<Attribution, reactive::Never>().eraseToAnyPublisher();
    return client;
}

}  // namespace kestrova
