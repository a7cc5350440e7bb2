/*
 * Shows the model's page in a web view and watches where its navigation goes. The view loads the
 * model's request once it is available, and the guard, which shares the same model, compares each
 * later hop that carries an Authorization header with that request.
 */
#include "app/events/GlEventsWebView.h"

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
        // Hops without a URL or an Authorization header pass untouched, as does any hop while
        // there is no first request to compare with.
        if (!request.url || !request.allHTTPHeaderFields.contains("Authorization") || !first || !first->url ||
            keepsBearerToken(*request.url, *first->url)) {
            decisionHandler(webkit::WKNavigationActionPolicy::allow);
            return;
        }
        decisionHandler(webkit::WKNavigationActionPolicy::cancel);
        // The replacement takes only the URL, cache policy and timeout, so no header is copied
        // over. It therefore passes the check above when it comes back here, and the reload cannot
        // loop. A hop from https to http on the same host takes this path.
        webView.load(webkit::URLRequest(*request.url, request.cachePolicy, request.timeoutInterval));
    }

private:
    std::shared_ptr<GlEventsWebViewModel> model_;
};

}  // namespace

views::Node GlEventsWebView::body() const {
    // The closures below hold the model itself, so they do not depend on this view value staying
    // alive.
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
            // An update can come before the model has a request, in which case a later one does
            // the loading. A URL or a load in progress means the page was already started.
            if (!request || webView.url() || webView.isLoading()) return;
            webView.load(*request);
        });
}

}  // namespace kestrova
