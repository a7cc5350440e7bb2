/*
 * Builds the web view that shows an event page and connects it to its model. The coordinator
 * passes navigation requests to the model's analyse and turns the answer into allow or cancel;
 * when a load finishes, it runs the script the model returns. The rules and the state stay in the
 * model, so this side only carries questions and answers.
 */
#include "app/events/EventWebView.h"

#include <iostream>
#include <vector>

#include "NavigationRouter/NavigationRouter.h"
#include "NetworkKit/HTTPHeaderValues.h"
#include "app/core/AppEnvironment.h"
#include "app/core/ShellLog.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "platform/http/CookieStore.h"
#include "platform/views/Primitives.h"
#include "platform/webkit/WKWebView.h"

namespace kestrova {

namespace {

class EventsWebViewCoordinator : public webkit::WKNavigationDelegate {
public:
    explicit EventsWebViewCoordinator(std::shared_ptr<EventWebViewModel> model) : viewModel(std::move(model)) {}
    void decidePolicyFor(webkit::WKWebView&, const webkit::WKNavigationAction& action, DecisionHandler decisionHandler) override {
        decisionHandler(viewModel->analyse(action) ? webkit::WKNavigationActionPolicy::allow : webkit::WKNavigationActionPolicy::cancel);
    }
    void didFinish(webkit::WKWebView& webView, const webkit::WKNavigation&) override {
        if (auto script = viewModel->navigationDidFinish()) webView.evaluateJavaScript(*script);
    }
    std::shared_ptr<EventWebViewModel> viewModel;
};

}  // namespace

views::Node EventsWebView::body() const {
    // Copied out so that the closures share ownership of the model and don't depend on this view
    // value still existing.
    auto model = viewModel;
    // The coordinator is the web view's navigation delegate and lives as long as the web view.
    return views::ViewRepresentable<webkit::WKWebView, EventsWebViewCoordinator>(
        "EventsWebView", [model] { return std::make_shared<EventsWebViewCoordinator>(model); },
        [model](const std::shared_ptr<EventsWebViewCoordinator>& coordinator) {
            webkit::WKWebViewConfiguration configuration;
            configuration.websiteDataStore = model->dataStore;
            auto webView = webkit::WKWebView::make({}, configuration);
            // The delegate is set before load, so that the first request already passes through
            // analyse. The data store has to be in the configuration earlier still, before the web
            // view is made from it.
            webView->navigationDelegate = coordinator;
            webView->customUserAgent = userAgent().second;
            webView->load(webkit::URLRequest(model->url, webkit::URLRequest::CachePolicy::useProtocolCachePolicy, 60));
            return webView;
        });
}

}  // namespace kestrova
