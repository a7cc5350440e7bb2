#pragma once
// The install-attribution SDK of this desktop build: nothing measures installs here, so it keeps
// what it is told where tests and diagnostics can read it. The app-tracking authorisation has no
// prompt on Linux: its status is the setting "attribution.trackingAuthorizationStatus"
// ("notDetermined", "restricted", "denied" or "authorized"; denied when absent or unknown), and a
// request answers that status at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// What the SDK reports about where the install came from.
struct Attribution {
    std::optional<std::string> trackerToken;
    std::optional<std::string> trackerName;
    std::optional<std::string> network;
    std::optional<std::string> campaign;
    std::optional<std::string> adgroup;
    std::optional<std::string> creative;
    std::optional<std::string> clickLabel;
    // The advertising id the SDK reads from the device; absent while the person has not allowed tracking.
    std::optional<std::string> adid;
    std::optional<std::string> costType;
    std::optional<double> costAmount;
    std::optional<std::string> costCurrency;
    friend bool operator==(const Attribution&, const Attribution&) = default;
};

class AttributionSdkDelegate {
public:
    virtual ~AttributionSdkDelegate() = default;
    virtual void attributionChanged(const std::optional<Attribution>& attribution) = 0;
};

class AttributionSdk {
public:
    struct Configuration {
        std::string appToken;
        std::string environment;  // "sandbox" or "production"
        bool needsCost = false;
        std::weak_ptr<AttributionSdkDelegate> delegate;
        // A 12-character lower-case alphanumeric token and a known environment.
        bool isValid() const;
    };
    struct State {
        bool started = false;
        std::optional<std::string> appToken;
        std::optional<std::string> environment;
        bool needsCost = false;
        std::vector<std::string> trackedEventTokens;
        std::vector<std::string> openedURLs;
        std::vector<std::string> pushTokens;
        std::optional<bool> offline;
        std::vector<bool> measurementConsents;
        std::vector<bool> thirdPartySharing;
        std::size_t authorizationRequests = 0;
    };

    AttributionSdk();

    // Nothing starts without a configuration.
    void launch(const std::optional<Configuration>& configuration);
    void trackEvent(std::string token);
    void appWillOpen(std::string url);
    void setPushToken(std::string token);
    void setOffline(bool offline);
    void trackMeasurementConsent(bool consent);
    void trackThirdPartySharing(bool enabled);
    int appTrackingAuthorizationStatus() const;
    void requestAppTrackingAuthorization(const std::function<void(int)>& completion);

    // What the attribution service would report; delivered to the delegate when started.
    void reportAttribution(const std::optional<Attribution>& attribution);
    // The raw status the system would answer (diagnostics and tests).
    void setAuthorizationStatus(int raw);

    State state() const;

private:
    mutable std::mutex mutex_;
    State state_;
    int authorizationStatus_;
    std::weak_ptr<AttributionSdkDelegate> delegate_;
};

}  // namespace kestrova
