#pragma once
// The app's only access to the install-attribution SDK: start, conversions by token, opened
// links, push token, consent and measurement calls, the tracking authorisation and the stream of
// attributions the SDK reports.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "monitoring/attribution/AttributionSdk.h"
#include "platform/foundation/URL.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/PassthroughSubject.h"

namespace kestrova {

struct AttributionClient {
    enum class Event {
        signUp,
        signIn,
        resumeUploaded,
        contractSearchedFilled,
        applyJobAd,
        jobAdClicked,
        jobAdSaved,
        shortlistable,
        experience,
        eventViewed
    };
    enum class TrackingAuthorizationStatus { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };
    enum class Environment { staging, production };

    // Receives the SDK's attribution changes and publishes the present ones.
    class Delegate final : public AttributionSdkDelegate {
    public:
        void attributionChanged(const std::optional<Attribution>& attribution) override;
        reactive::PassthroughSubject<Attribution, reactive::Never> didAttributionChangedSubject;
        reactive::AnyPublisher<Attribution, reactive::Never> didAttributionChanged =
            didAttributionChangedSubject.eraseToAnyPublisher();
    };

    std::function<void()> start;
    std::function<void(Event)> trackEvent;
    std::function<void(const foundation::URL&)> appWillOpen;
    std::function<void(const std::string&)> setPushToken;
    std::function<void(bool)> setOffline;
    std::function<void(bool)> trackMeasurementConsent;
    std::function<void(bool)> trackThirdPartySharing;
    std::function<TrackingAuthorizationStatus()> trackingAuthorizationStatus;
    std::function<void(std::function<void(TrackingAuthorizationStatus)>)> requestTrackingAuthorization;
    reactive::AnyPublisher<Attribution, reactive::Never> didAttributionChanged;

    // The storage is accepted and not read.
    static AttributionClient live(Environment environment, const KeyValueStorage& userDefaults);
    // The same over a given SDK instance (tests read what it was told).
    static AttributionClient live(Environment environment, std::shared_ptr<AttributionSdk> sdk);
    static AttributionClient disabled();

    // Tokens and the app token are deployment settings.
    static std::string token(Event event);
    static std::optional<Event> eventFromToken(std::string_view token);
    static std::string appToken();
    static std::string_view environmentText(Environment environment);
    static std::optional<TrackingAuthorizationStatus> statusFromRaw(int raw);
    // A sign-in launch link carries a one-time code in its query: that never leaves the app.
    static std::string withoutSecrets(const foundation::URL& url);
};

}  // namespace kestrova
