#include "app/ui/WebView.h"

#include "NetworkKit/HTTPHeaderValues.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "platform/http/CookieStore.h"
#include "platform/views/Primitives.h"
#include "platform/webkit/WKWebView.h"

namespace kestrova {

namespace {
// Cookies named with a double underscore are the site's own internals and stay out of the page.
bool isCopiedIntoWebView(const http::Cookie& cookie) { return cookie.name.find("__") == std::string::npos; }
}  // namespace

std::shared_ptr<webkit::WKWebView> WebView::makeWebView(const WebViewModel& viewModel) {
    webkit::WKWebViewConfiguration configuration;  // the default persistent data store
    auto webView = webkit::WKWebView::make({}, configuration);
    webView->customUserAgent = userAgent().second;

    const auto& request = viewModel.request;
    if (request.kind == WebViewModel::RequestType::Kind::localeFile) {
        // Read access to the file itself only, not its folder.
        webView->loadFileURL(request.url, request.url);
        return webView;
    }
    // Handed to the store without waiting: it applies them before the load's first request.
    auto& cookieStore = webView->configuration().websiteDataStore->httpCookieStore();
    for (const auto& cookie : sharedCookieStorage()->cookies(request.url)) {
        if (isCopiedIntoWebView(cookie)) cookieStore.setCookie(cookie);
    }
    webView->load(webkit::URLRequest(request.url, webkit::URLRequest::CachePolicy::useProtocolCachePolicy, 60));
    return webView;
}

views::Node WebView::body() const {
    auto model = viewModel;
    // Made once per identity; re-rendering the screen neither reloads nor copies cookies again.
    return views::ViewRepresentable("WebView",
                                    [model]() -> std::shared_ptr<ui::UIView> { return makeWebView(*model); });
}

}  // namespace kestrova
