#pragma once
// What a web view tells its navigation delegate: every navigation action before it is taken
// (the delegate may cancel it), the end of a load and its failures. Callbacks run on the main
// queue; the decision handler may be called at once or later, and only its first call counts.
#include <functional>
#include <memory>

#include "platform/foundation/NSError.h"
#include "platform/webkit/URLRequest.h"

namespace webkit {

class WKWebView;

// The platform's integer values, which screens compare against.
enum class WKNavigationType : int {
    linkActivated = 0,
    formSubmitted = 1,
    backForward = 2,
    reload = 3,
    formResubmitted = 4,
    other = -1,
};

enum class WKNavigationActionPolicy { cancel, allow };

struct WKNavigationAction {
    URLRequest request;
    WKNavigationType navigationType = WKNavigationType::other;
};

// One load, from its first request to its end; the same object through its redirects.
class WKNavigation {
public:
    explicit WKNavigation(unsigned long long identifier) : identifier_(identifier) {}
    unsigned long long identifier() const { return identifier_; }

private:
    unsigned long long identifier_;
};

class WKNavigationDelegate {
public:
    using DecisionHandler = std::function<void(WKNavigationActionPolicy)>;
    virtual ~WKNavigationDelegate() = default;

    // Asked for the first request of every load and for every redirect hop. Allows by default.
    virtual void decidePolicyFor(WKWebView& /*webView*/, const WKNavigationAction& /*action*/,
                                 DecisionHandler decisionHandler) {
        decisionHandler(WKNavigationActionPolicy::allow);
    }
    virtual void didStartProvisionalNavigation(WKWebView& /*webView*/, const WKNavigation& /*navigation*/) {}
    virtual void didReceiveServerRedirectForProvisionalNavigation(WKWebView& /*webView*/,
                                                                  const WKNavigation& /*navigation*/) {}
    virtual void didCommit(WKWebView& /*webView*/, const WKNavigation& /*navigation*/) {}
    virtual void didFinish(WKWebView& /*webView*/, const WKNavigation& /*navigation*/) {}
    // The load failed before any content arrived (no connection, a file that cannot be read).
    virtual void didFailProvisionalNavigation(WKWebView& /*webView*/, const WKNavigation& /*navigation*/,
                                              const foundation::NSError& /*error*/) {}
    // The load failed after it had committed. Not reported by this web view: a page arrives
    // whole, so a load fails before it commits or not at all.
    virtual void didFail(WKWebView& /*webView*/, const WKNavigation& /*navigation*/,
                         const foundation::NSError& /*error*/) {}
};

}  // namespace webkit
