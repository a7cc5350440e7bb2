#pragma once
// The account service's authorise request and the web authentication session that shows it:
// what the app contributes (service address, client id, language, redirect), what the platform
// knows of the student's organisation, and a session wrapper that view models start, cancel and
// observe without touching the platform type.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/authservices/ASWebAuthenticationSessionError.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"

namespace ui {
class UIWindow;
}

namespace kestrova {

struct WebAuthenticationConnectionInfo {
    std::string organizationDomain;
    std::optional<std::string> entityName;
    std::optional<foundation::URL> entityLogo;
    std::optional<std::string> entityColor;
    bool qzConnectHasSso = false;
    bool operator==(const WebAuthenticationConnectionInfo&) const = default;
};

struct WebAuthenticationSessionParameters {
    foundation::URL baseUrl;
    std::string clientId;
    std::string local;
    std::string redirectUri;

    // The authorise URL: twelve query items in a fixed order (absent ones left out), on "/sso"
    // for an organisation with single sign-on. The base URL itself when no URL can be formed.
    foundation::URL authorizationURL(const std::optional<std::string>& loginHint,
                                     const WebAuthenticationConnectionInfo& connectionInfo,
                                     const foundation::UUID& state) const;
};

class WebAuthenticationSessionState {
public:
    enum class Kind { success, error, unknown };
    static WebAuthenticationSessionState success(foundation::URL url) { return {Kind::success, std::move(url), {}}; }
    static WebAuthenticationSessionState error(authservices::ASWebAuthenticationSessionError error) {
        return {Kind::error, std::nullopt, std::move(error)};
    }
    static WebAuthenticationSessionState unknown() { return {Kind::unknown, std::nullopt, std::nullopt}; }
    Kind kind() const { return kind_; }
    const std::optional<foundation::URL>& url() const { return url_; }
    const std::optional<authservices::ASWebAuthenticationSessionError>& sessionError() const { return error_; }

private:
    WebAuthenticationSessionState(Kind kind, std::optional<foundation::URL> url,
                                  std::optional<authservices::ASWebAuthenticationSessionError> error)
        : kind_(kind), url_(std::move(url)), error_(std::move(error)) {}
    Kind kind_;
    std::optional<foundation::URL> url_;
    std::optional<authservices::ASWebAuthenticationSessionError> error_;
};

struct WebAuthenticationSession {
    std::function<bool()> start;
    std::function<void()> cancel;
    // Every session of one container publishes into the container's one subject.
    reactive::AnyPublisher<WebAuthenticationSessionState, reactive::Never> state;
};

struct WebAuthenticationSessionContainer {
    std::function<WebAuthenticationSession(const std::optional<std::string>& email,
                                           const WebAuthenticationConnectionInfo& connectionInfo,
                                           const foundation::UUID& state)>
        create;

    // Sessions shown on the given window (a new, empty one when none is given), for the current
    // network environment's account service.
    static WebAuthenticationSessionContainer live(const std::shared_ptr<ui::UIWindow>& window);
};

// The parameters of the current environment: its account service, client id and the
// environment's locale.
WebAuthenticationSessionParameters currentSessionParameters();

}  // namespace kestrova
