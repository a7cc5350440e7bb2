/*
 * Builds the authorise address and wraps the platform's web session in plain functions. A
 * container is made for a window; each call to its create function reads the current parameters,
 * forms the address and returns start, cancel and a state publisher. The platform's completion
 * handler turns its result into a state and sends it through the subject shared by the container's
 * sessions. Subscribe before calling start, since a passthrough subject keeps no past values for
 * late subscribers.
 */
#include "app/auth/WebAuthenticationSession.h"

#include <vector>

#include "AccountService/AccountConstants.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "app/core/AppEnvironment.h"
#include "platform/authservices/ASWebAuthenticationSession.h"
#include "platform/foundation/URLComponents.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/ui/UIWindow.h"

namespace kestrova {

namespace {

class PresentationContextProviding : public authservices::ASWebAuthenticationPresentationContextProviding {
public:
    explicit PresentationContextProviding(std::shared_ptr<ui::UIWindow> window) : window_(std::move(window)) {}
    // While the window lives it is the anchor. Once it is gone, one empty window is made, kept and
    // returned on later calls too.
    authservices::ASPresentationAnchor presentationAnchor(authservices::ASWebAuthenticationSession&) override {
        if (auto window = window_.lock()) return window;
        if (!fallback_) fallback_ = ui::UIWindow::make();
        return fallback_;
    }

private:
    // Weakly: the window owns the screens whose model owns this provider.
    std::weak_ptr<ui::UIWindow> window_;
    // Held strongly, unlike the window above, because this provider is what keeps the spare window
    // alive between calls.
    std::shared_ptr<ui::UIWindow> fallback_;
};

}  // namespace

// Four of the twelve values are optional (login hint, entity colour, logo and name), so a request
// carries between eight and twelve items. The organisation's domain is not optional and is sent
// even when empty.
foundation::URL WebAuthenticationSessionParameters::authorizationURL(
    const std::optional<std::string>& loginHint, const WebAuthenticationConnectionInfo& connectionInfo,
    const foundation::UUID& state) const {
    const std::vector<std::pair<std::string, std::optional<std::string>>> candidates{
        {"client_id", clientId},
        {"scope", account_constants::scopeText()},
        {"response_type", std::string("code")},
        {"state", state.uuidString()},
        {"ui_local", local},
        {"redirect_uri", "kestrova://" + redirectUri},
        {"login_hint", loginHint},
        {"organization_domain", connectionInfo.organizationDomain},
        {"access_type", std::string("offline")},
        {"entity_color", connectionInfo.entityColor},
        {"entity_logo",
         connectionInfo.entityLogo ? std::optional<std::string>(connectionInfo.entityLogo->absoluteString()) : std::nullopt},
        {"entity_name", connectionInfo.entityName},
    };
    std::vector<foundation::URLQueryItem> items;
    for (const auto& [name, value] : candidates) {
        if (value) items.push_back({name, value});
    }
    auto components = foundation::URLComponents::fromString(baseUrl.absoluteString());
    if (!components) return baseUrl;
    // Setting the items replaces a query already present in the base address.
    components->setQueryItems(items);
    // The suffix is appended to the existing path: a base path of "/authorize" becomes
    // "/authorize/sso".
    if (connectionInfo.qzConnectHasSso) components->setPath(components->path() + "/sso");
    return components->url().value_or(baseUrl);
}

WebAuthenticationSessionParameters currentSessionParameters() {
    const auto environment = NetworkKit::environment();
    return {network_environment::connectBaseURL(environment), network_environment::connectClientId(environment),
            AppEnvironment::current().locale.identifier(), "connect_signin"};
}

WebAuthenticationSessionContainer WebAuthenticationSessionContainer::live(const std::shared_ptr<ui::UIWindow>& window) {
    // One provider serves all sessions of the container; the create function and every start
    // function share ownership of it.
    auto provider = std::make_shared<PresentationContextProviding>(window);
    reactive::PassthroughSubject<WebAuthenticationSessionState, reactive::Never> subject;
    WebAuthenticationSessionContainer container;
    container.create = [provider, subject](const std::optional<std::string>& email,
                                           const WebAuthenticationConnectionInfo& connectionInfo,
                                           const foundation::UUID& state) {
        // Parameters are read per session, so a change of network environment or locale applies to
        // the next session created.
        const auto url = currentSessionParameters().authorizationURL(email, connectionInfo, state);
        // The callback scheme is the redirect's host, as the platform's session matches it.
        auto session = authservices::ASWebAuthenticationSession::make(
            url, std::string("connect_signin"),
            [subject](std::optional<foundation::URL> callbackURL,
                      std::optional<authservices::ASWebAuthenticationSessionError> error) {
                // A callback address wins over an error if both arrive; with neither, the state is
                // unknown, so each completion sends exactly one state.
                if (callbackURL) {
                    subject.send(WebAuthenticationSessionState::success(*callbackURL));
                } else if (error) {
                    subject.send(WebAuthenticationSessionState::error(*error));
                } else {
                    subject.send(WebAuthenticationSessionState::unknown());
                }
            });
        WebAuthenticationSession record;
        record.start = [session, provider] {
            // The provider and the private-browsing choice must be set before start, because the
            // platform session uses them when it begins.
            session->presentationContextProvider = provider;
            session->prefersEphemeralWebBrowserSession = true;
            return session->start();
        };
        record.cancel = [session] { session->cancel(); };
        record.state = subject.eraseToAnyPublisher();
        return record;
    };
    return container;
}

}  // namespace kestrova
