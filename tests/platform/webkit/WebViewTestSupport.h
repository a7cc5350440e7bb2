#pragma once
// A navigation delegate that records what the web view tells it and answers with a policy.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/http/Cookie.h"
#include "platform/webkit/WKWebView.h"

namespace webtest {

class RecordingDelegate : public webkit::WKNavigationDelegate {
public:
    std::vector<webkit::WKNavigationAction> actions;
    std::vector<foundation::NSError> failures;
    int started = 0;
    int finished = 0;
    // Allows everything when unset.
    std::function<webkit::WKNavigationActionPolicy(const webkit::WKNavigationAction&)> policy;

    void decidePolicyFor(webkit::WKWebView&, const webkit::WKNavigationAction& action,
                         DecisionHandler decisionHandler) override {
        actions.push_back(action);
        decisionHandler(policy ? policy(action) : webkit::WKNavigationActionPolicy::allow);
    }
    void didStartProvisionalNavigation(webkit::WKWebView&, const webkit::WKNavigation&) override { ++started; }
    void didFinish(webkit::WKWebView&, const webkit::WKNavigation&) override { ++finished; }
    void didFailProvisionalNavigation(webkit::WKWebView&, const webkit::WKNavigation&,
                                      const foundation::NSError& error) override {
        failures.push_back(error);
    }
};

// The index of the page item with this identifier (or, failing that, this text).
inline size_t itemIndex(const ui::UIView& view, const std::string& key) {
    const auto items = view.accessibleItems();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].identifier == key) return i;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].text == key) return i;
    }
    throw std::runtime_error("no item " + key);
}

// A session cookie for the loopback host.
inline http::Cookie loopbackCookie(std::string name, std::string value) {
    http::Cookie cookie;
    cookie.name = std::move(name);
    cookie.value = std::move(value);
    cookie.domain = "127.0.0.1";
    return cookie;
}

inline bool hasItemText(const ui::UIView& view, const std::string& text) {
    for (const auto& item : view.accessibleItems()) {
        if (item.text == text) return true;
    }
    return false;
}

}  // namespace webtest
