/*
 * Hosts the description page in a web view and feeds its height back to the surrounding layout.
 * The coordinator is the web view's navigation delegate: it passes each navigation decision to the
 * view model and measures the page once loading has finished. The measured height goes through the
 * binding into the owner's state, which frames the web view to fit.
 */
#include "app/ui/HTMLRenderView.h"

#include <any>

#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"
#include "platform/webkit/WKWebView.h"

namespace kestrova {

void WebViewHTMLRenderView::Coordinator::didFinish(webkit::WKWebView& webView, const webkit::WKNavigation&) {
    // Measured once per finished navigation; later changes of the page are not followed.
    auto binding = heightBinding;
    // The result arrives later through the callback, which therefore holds its own copy of the
    // binding and does not depend on the coordinator.
    webView.evaluateJavaScript("document.documentElement.scrollHeight",
                               [binding](std::any result, std::optional<foundation::NSError> error) {
                                   // A failed measurement leaves the previous height in place.
                                   if (error || !result.has_value()) return;
                                   // `any_cast` matches the exact type only, so a height delivered
                                   // as an int needs its own branch. A result of another type is
                                   // ignored.
                                   if (const double* height = std::any_cast<double>(&result)) {
                                       binding.set(*height);
                                   } else if (const int* whole = std::any_cast<int>(&result)) {
                                       binding.set(static_cast<double>(*whole));
                                   }
                               });
}

void WebViewHTMLRenderView::Coordinator::decidePolicyFor(webkit::WKWebView&, const webkit::WKNavigationAction& action,
                                                         DecisionHandler decisionHandler) {
    HTMLRenderViewModel::NavigationAction navigation{action.request, static_cast<int>(action.navigationType)};
    decisionHandler(viewModel->navigationPolicy(navigation));
}

views::Node WebViewHTMLRenderView::body() const {
    auto model = viewModel;
    auto height = desiredHeight;
    return views::ViewRepresentable<webkit::WKWebView, Coordinator>(
        "WebViewHTMLRenderView", [model, height] { return std::make_shared<Coordinator>(model, height); },
        [model](const std::shared_ptr<Coordinator>& coordinator) {
            webkit::WKWebViewConfiguration configuration;
            configuration.dataDetectorTypes =
                webkit::WKDataDetectorTypes::phoneNumber | webkit::WKDataDetectorTypes::address;
            auto webView = webkit::WKWebView::make({}, configuration);
            webView->isOpaque = false;
            webView->backgroundColor = ui::UIColor::clear();
            webView->allowsLinkPreview = false;
            // Set before the load starts, so that the coordinator decides on the first navigation
            // and hears of its end.
            webView->navigationDelegate = coordinator;
            // There is no base URL, so relative links and image paths in the fragment have nothing
            // to resolve against.
            webView->loadHTMLString(model->html, std::nullopt);
            return webView;
        });
}

views::Node descriptionPlaceholderText() {
    return views::TextVerbatim(descriptionPlaceholder)
        .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)));
}

views::Node HTMLRenderView::body() const {
    // No web view is built here, so nothing is loaded or measured while redacted.
    if (redacted.get().placeholder) return descriptionPlaceholderText();
    // Takes no space until the page has loaded and been measured.
    return views::Node(WebViewHTMLRenderView{viewModel, descriptionHeight.binding()})
        .frame(std::nullopt, descriptionHeight.get());
}

}  // namespace kestrova
