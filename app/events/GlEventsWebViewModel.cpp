#include "app/events/GlEventsWebViewModel.h"

#include "NetworkKit/HTTPHeaderValues.h"
#include "app/core/AppEnvironment.h"
#include "app/events/EventsSite.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "platform/views/Primitives.h"
#include "platform/webkit/WKWebView.h"

namespace kestrova {

namespace {

// The bearer token is for the events site only: a hop that leaves its origin is loaded again
// without it.
class GlEventsNavigationGuard : public webkit::WKNavigationDelegate {
public:
    explicit GlEventsNavigationGuard(std::shared_ptr<GlEventsWebViewModel> model) : model_(std::move(model)) {}
    void decidePolicyFor(webkit::WKWebView& webView, const webkit::WKNavigationAction& action,
                         DecisionHandler decisionHandler) override {
        const auto& request = action.request;
        const auto first = model_->urlRequest.get();
        if (!request.url || !request.allHTTPHeaderFields.contains("Authorization") || !first || !first->url ||
            keepsBearerToken(*request.url, *first->url)) {
            decisionHandler(webkit::WKNavigationActionPolicy::allow);
            return;
        }
        decisionHandler(webkit::WKNavigationActionPolicy::cancel);
        webView.load(webkit::URLRequest(*request.url, request.cachePolicy, request.timeoutInterval));
    }

private:
    std::shared_ptr<GlEventsWebViewModel> model_;
};

}  // namespace

bool keepsBearerToken(const foundation::URL& hop, const foundation::URL& firstRequest) {
    return hop.scheme() == firstRequest.scheme() && hop.host() == firstRequest.host() && hop.port() == firstRequest.port() &&
           mayCarryBearerToken(hop);
}

GlEventsWebViewModel::GlEventsWebViewModel(foundation::URL url)
    : dataStore(webkit::WKWebsiteDataStore::defaultDataStore()), urlRequest(*this, std::nullopt) {
    webkit::URLRequest plain(url, webkit::URLRequest::CachePolicy::useProtocolCachePolicy, 60);
    const auto& keychain = AppEnvironment::current().tokenKeychainAccessor;
    // An address the token may not go to (plain http, another host) is loaded without it.
    if (!keychain->getToken || !mayCarryBearerToken(url)) {
        urlRequest.set(plain);
        return;
    }
    // The subscription lives in this model, so it may refer to it directly.
    tokenCancellable = keychain->getToken().sink(
        [this, plain](reactive::Completion<KeychainClient::Failure> completion) {
            if (completion.isFailure() && !urlRequest.get()) urlRequest.set(plain);
        },
        [this, plain](const TokenData& token) {
            auto request = plain;
            request.allHTTPHeaderFields.add("Authorization", "Bearer " + token.accessToken);
            urlRequest.set(request);
        });
}

views::Node GlEventsWebView::body() const {
    auto model = viewModel.get();
    return views::ViewRepresentable<webkit::WKWebView, GlEventsNavigationGuard>(
        "GlEventsWebView", [model] { return std::make_shared<GlEventsNavigationGuard>(model); },
        [model](const std::shared_ptr<GlEventsNavigationGuard>& guard) {
            webkit::WKWebViewConfiguration configuration;
            configuration.websiteDataStore = model->dataStore;
            auto webView = webkit::WKWebView::make({}, configuration);
            webView->navigationDelegate = guard;
            webView->customUserAgent = userAgent().second;
            return webView;
        },
        [model](webkit::WKWebView& webView, GlEventsNavigationGuard&) {
            // Loaded once: later updates never reload the page.
            const auto request = model->urlRequest.get();
            if (!request || webView.url() || webView.isLoading()) return;
            webView.load(*request);
        });
}

}  // namespace kestrova
