#pragma once
// A web authentication session: a sign-in page shown in a web view over the app, ending at the
// first URL whose scheme is the callback scheme. The page is presented on the top controller of
// the window the presentation context provider gives (as the root of that window when it has
// none), inside a navigation controller with a Cancel button; the person fills and submits the
// page's forms through the web view. Every navigation, redirect hops included, is looked at
// before it is sent: the callback URL is caught there and never requested; a URL of another
// scheme the page cannot load (another app's, or this app's own when it is not the callback
// scheme) is handed to the system's URL opener while the page stays. The page goes away at the
// end, and the completion handler runs at most once, on the main queue:
//   - with the callback URL;
//   - with canceledLogin when the person cancels (Cancel, or swiping the sheet away);
//   - with presentationContextNotProvided or presentationContextInvalid when start() finds no
//     provider or no window (start() then returns false).
// The owner's cancel() takes the page away without calling it, as the platform does: the owner
// already knows.
// An ephemeral session has a private cookie store that goes away with it; otherwise the page
// shares the web views' default data store.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/authservices/ASWebAuthenticationSessionError.h"
#include "platform/foundation/URL.h"
#include "platform/ui/UIWindow.h"

namespace webkit {
class WKWebView;
}

namespace ui {
class UINavigationController;
}

namespace authservices {

using ASPresentationAnchor = std::shared_ptr<ui::UIWindow>;

class ASWebAuthenticationSession;

class ASWebAuthenticationPresentationContextProviding {
public:
    virtual ~ASWebAuthenticationPresentationContextProviding() = default;
    // The window to show the session on; null is an invalid context.
    virtual ASPresentationAnchor presentationAnchor(ASWebAuthenticationSession& session) = 0;
};

class ASWebAuthenticationSession : public std::enable_shared_from_this<ASWebAuthenticationSession> {
public:
    using CompletionHandler = std::function<void(std::optional<foundation::URL> callbackURL,
                                                 std::optional<ASWebAuthenticationSessionError> error)>;

    // The scheme is compared without regard to case; without one only cancelling ends the session.
    ASWebAuthenticationSession(foundation::URL url, std::optional<std::string> callbackURLScheme,
                               CompletionHandler completionHandler);
    static std::shared_ptr<ASWebAuthenticationSession> make(foundation::URL url,
                                                            std::optional<std::string> callbackURLScheme,
                                                            CompletionHandler completionHandler);
    // A session dropped while its page shows takes the page away without completing.
    ~ASWebAuthenticationSession();
    ASWebAuthenticationSession(const ASWebAuthenticationSession&) = delete;
    ASWebAuthenticationSession& operator=(const ASWebAuthenticationSession&) = delete;

    bool prefersEphemeralWebBrowserSession = false;
    std::weak_ptr<ASWebAuthenticationPresentationContextProviding> presentationContextProvider;

    // Main queue. False, without showing anything, when the session was started or cancelled
    // before, when the URL is not http or https, or when the presentation context is missing
    // or invalid (the completion then reports it).
    bool start();
    // Takes the page away; the completion handler is not called. Before start(), prevents it.
    void cancel();
    // Whether start() would show the page now (the context is not looked at).
    bool canStart() const;

    const foundation::URL& url() const { return url_; }
    const std::optional<std::string>& callbackURLScheme() const { return callbackScheme_; }
    // While the page shows: the web view and the controller presented.
    std::shared_ptr<webkit::WKWebView> webView() const { return webView_; }
    std::shared_ptr<ui::UINavigationController> presentedController() const { return controller_; }

private:
    class Navigator;

    enum class State { idle, presented, finished };

    void finish(std::optional<foundation::URL> callbackURL, std::optional<ASWebAuthenticationSessionError> error);
    void takePageAway();
    bool isCallback(const foundation::URL& url) const;

    foundation::URL url_;
    std::optional<std::string> callbackScheme_;
    CompletionHandler completion_;
    State state_ = State::idle;
    std::shared_ptr<webkit::WKWebView> webView_;
    std::shared_ptr<ui::UINavigationController> controller_;
    std::shared_ptr<Navigator> navigator_;
    std::shared_ptr<ui::UIAdaptivePresentationControllerDelegate> sheetDelegate_;
    std::weak_ptr<ui::UIWindow> rootOf_;  // the window whose root the page became, if any
};

}  // namespace authservices
