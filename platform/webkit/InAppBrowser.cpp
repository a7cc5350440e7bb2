/*
 * Installs a factory that gives each Safari view controller a web view of its own, with one
 * stateless navigation delegate shared by them all to decide what loads there and what goes to the
 * system.
 */
#include "platform/webkit/InAppBrowser.h"

#include "platform/foundation/URLOpener.h"
#include "platform/ui/SystemControllers.h"
#include "platform/webkit/WKWebView.h"

namespace webkit {

namespace {

// As the system browser does, links to schemes a page cannot load go to the system.
class BrowserNavigator : public WKNavigationDelegate {
public:
    void decidePolicyFor(WKWebView&, const WKNavigationAction& action, DecisionHandler decisionHandler) override {
        const auto& url = action.request.url;
        std::string scheme = url ? url->scheme().value_or("") : "";
        // Schemes compare without regard to case, so "HTTPS" becomes "https" and stays in the
        // view; the unsigned char cast keeps tolower defined for negative chars.
        for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (url && scheme != "http" && scheme != "https" && scheme != "about" && scheme != "file") {
            decisionHandler(WKNavigationActionPolicy::cancel);
            foundation::URLOpener::shared().open(*url);
            return;
        }
        decisionHandler(WKNavigationActionPolicy::allow);
    }
};

}  // namespace

void installInAppBrowser() {
    // Static storage lets the factory use the navigator without a capture, long after this
    // function returns.
    static const auto navigator = std::make_shared<BrowserNavigator>();
    ui::SFSafariViewController::setContentViewFactory([](const foundation::URL& url) -> std::shared_ptr<ui::UIView> {
        auto view = WKWebView::make(ui::CGRect{{0, 0}, ui::kDefaultScreenSize});
        // Set before load, so the delegate is in place for the first navigation too.
        view->navigationDelegate = navigator;
        view->load(URLRequest(url));
        return view;
    });
}

}  // namespace webkit
