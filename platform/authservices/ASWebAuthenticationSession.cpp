/*
 * Runs a sign-in page in a web view and reports how it ended: with the callback URL or an error.
 * start() builds the page, shows it and loads the URL. The Navigator, the Cancel button and the
 * sheet's delegate hold the session weakly and end it through finish(), which clears the page away
 * and posts the completion; cancel() and the destructor clear it away without a report. state_
 * only moves forward, so one object serves one sign-in. It must be owned by a shared_ptr, as
 * make() arranges, or those weak links are empty.
 */
#include "platform/authservices/ASWebAuthenticationSession.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/SystemTexts.h"
#include "platform/ui/UINavigationController.h"
#include "platform/webkit/WKWebView.h"
#include "platform/webkit/WKError.h"

namespace authservices {

namespace {

std::string lower(std::string text) {
    // tolower is undefined for a negative char, hence the cast for bytes above 127.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Schemes the page itself loads; any other is the system's to open.
bool isPageScheme(const foundation::URL& url) {
    const std::string scheme = lower(url.scheme().value_or(""));
    return scheme == "http" || scheme == "https" || scheme == "about" || scheme == "file";
}

// A load failure's description in the person's language. English reads the web layer's own
// message, details and all; a translation reads the short sentence of the failure's code.
std::string failureDescription(const foundation::NSError& error) {
    const std::string english = error.localizedDescription();
    // The codes below belong to the URL error domain; the same number in another domain may mean
    // something else.
    if (error.errorDomain() != webkit::NSURLErrorDomain) return english;
    namespace C = webkit::URLErrorCode;
    const char* sentence = "An unknown error occurred.";
    switch (error.code()) {
        case C::timedOut: sentence = "The request timed out."; break;
        case C::cannotConnectToHost: sentence = "Could not connect to the server."; break;
        case C::networkConnectionLost: sentence = "The network connection was lost."; break;
        case C::badURL: sentence = "The URL is not valid."; break;
        case C::unsupportedURL: sentence = "The URL is not supported."; break;
        case C::httpTooManyRedirects: sentence = "Too many redirects."; break;
        case C::noPermissionsToReadFile: sentence = "The file cannot be read."; break;
        case C::fileDoesNotExist: sentence = "The file does not exist."; break;
        case C::appTransportSecurityRequiresSecureConnection: sentence = "A secure connection is required."; break;
        case C::secureConnectionFailed: sentence = "A secure connection could not be made."; break;
        default: break;
    }
    return ui::systemTextOr(sentence, english);
}

// The page's controller: the web view fills its view; a load that fails says so in a label.
class PageController : public ui::UIViewController {
public:
    explicit PageController(std::shared_ptr<webkit::WKWebView> webView) : webView_(std::move(webView)) {}
    std::string className() const override { return "ASWebAuthenticationPage"; }
    void viewDidLoad() override {
        webView_->frame = ui::CGRect{{0, 0}, ui::kDefaultScreenSize};
        view()->addSubview(webView_);
        // Added after the web view, so that the label lies on top of it.
        failure_ = std::make_shared<ui::UILabel>();
        failure_->isHidden = true;
        view()->addSubview(failure_);
    }
    void showFailure(const std::string& text) {
        // Asking for the view loads it if need be, which runs viewDidLoad() and creates failure_;
        // without this the label could still be null.
        view();
        failure_->text = text;
        failure_->isHidden = false;
    }
    void clearFailure() {
        if (failure_) failure_->isHidden = true;
    }

private:
    std::shared_ptr<webkit::WKWebView> webView_;
    std::shared_ptr<ui::UILabel> failure_;
};

// Swiping the sheet away is the person's cancel.
class SheetDelegate : public ui::UIAdaptivePresentationControllerDelegate {
public:
    explicit SheetDelegate(std::function<void()> dismissed) : dismissed_(std::move(dismissed)) {}
    void presentationControllerDidDismiss(ui::UIPresentationController&) override { dismissed_(); }

private:
    std::function<void()> dismissed_;
};

}  // namespace

// Watches every navigation of the page for the callback URL.
class ASWebAuthenticationSession::Navigator : public webkit::WKNavigationDelegate {
public:
    Navigator(std::weak_ptr<ASWebAuthenticationSession> session, std::weak_ptr<PageController> page)
        : session_(std::move(session)), page_(std::move(page)) {}

    void decidePolicyFor(webkit::WKWebView&, const webkit::WKNavigationAction& action,
                         DecisionHandler decisionHandler) override {
        auto session = session_.lock();
        // The callback is tested before the scheme check below: an app's own scheme is not a
        // page's, so that branch would hand the URL to the system and the completion would not
        // receive it.
        if (session && session->state_ == State::presented && action.request.url &&
            session->isCallback(*action.request.url)) {
            // Answered before finish(), which stops the load and lets go of the web view.
            decisionHandler(webkit::WKNavigationActionPolicy::cancel);
            session->finish(*action.request.url, std::nullopt);
            return;
        }
        // As the system browser does, a link to another app's scheme (this app's own, when it is
        // not the callback scheme) is handed to the system, and the page stays.
        if (action.request.url && !isPageScheme(*action.request.url)) {
            decisionHandler(webkit::WKNavigationActionPolicy::cancel);
            if (!foundation::URLOpener::shared().open(*action.request.url)) {
                if (auto page = page_.lock()) {
                    page->showFailure(ui::systemText("No app opens %@", action.request.url->absoluteString()));
                }
            }
            return;
        }
        decisionHandler(webkit::WKNavigationActionPolicy::allow);
    }

    void didStartProvisionalNavigation(webkit::WKWebView&, const webkit::WKNavigation&) override {
        if (auto page = page_.lock()) page->clearFailure();
    }

    void didFailProvisionalNavigation(webkit::WKWebView&, const webkit::WKNavigation&,
                                      const foundation::NSError& error) override {
        // A load that was cancelled, such as one replaced by a newer navigation, is no failure to
        // show.
        if (error.code() == webkit::URLErrorCode::cancelled) return;
        if (auto page = page_.lock()) {
            page->showFailure(ui::systemText("The page could not be opened: %@", failureDescription(error)));
        }
    }

private:
    std::weak_ptr<ASWebAuthenticationSession> session_;
    std::weak_ptr<PageController> page_;
};

ASWebAuthenticationSession::ASWebAuthenticationSession(foundation::URL url, std::optional<std::string> callbackURLScheme,
                                                       CompletionHandler completionHandler)
    : url_(std::move(url)), callbackScheme_(std::move(callbackURLScheme)), completion_(std::move(completionHandler)) {}

std::shared_ptr<ASWebAuthenticationSession> ASWebAuthenticationSession::make(foundation::URL url,
                                                                             std::optional<std::string> callbackURLScheme,
                                                                             CompletionHandler completionHandler) {
    return std::make_shared<ASWebAuthenticationSession>(std::move(url), std::move(callbackURLScheme),
                                                        std::move(completionHandler));
}

ASWebAuthenticationSession::~ASWebAuthenticationSession() {
    // Dropping the last reference while the page is up removes the page, but the completion is not
    // called.
    if (state_ == State::presented) takePageAway();
}

bool ASWebAuthenticationSession::canStart() const {
    const std::string scheme = lower(url_.scheme().value_or(""));
    // Only an idle session passes, so a second start() is refused, as is a URL that is neither
    // http nor https.
    return state_ == State::idle && (scheme == "http" || scheme == "https");
}

bool ASWebAuthenticationSession::isCallback(const foundation::URL& url) const {
    // Only the schemes are compared, without regard to case: MyApp matches a URL whose scheme is
    // myapp. With no callback scheme, or an empty one, no URL counts as the callback and the
    // session has to end another way.
    return callbackScheme_ && !callbackScheme_->empty() && url.scheme() && lower(*url.scheme()) == lower(*callbackScheme_);
}

bool ASWebAuthenticationSession::start() {
    // Refused without a report: the state and the completion stay untouched here, whereas the two
    // failures below use the session up and post an error besides returning false.
    if (!canStart()) return false;
    auto provider = presentationContextProvider.lock();
    if (!provider) {
        finish(std::nullopt, ASWebAuthenticationSessionError(ASWebAuthenticationSessionError::Code::presentationContextNotProvided));
        return false;
    }
    ASPresentationAnchor anchor = provider->presentationAnchor(*this);
    if (!anchor) {
        finish(std::nullopt, ASWebAuthenticationSessionError(ASWebAuthenticationSessionError::Code::presentationContextInvalid));
        return false;
    }

    webkit::WKWebViewConfiguration configuration;
    // Read once, so the preference has to be set before start(). The non-persistent store keeps
    // this sign-in's cookies apart from the default store's.
    configuration.websiteDataStore = prefersEphemeralWebBrowserSession ? webkit::WKWebsiteDataStore::nonPersistentDataStore()
                                                                       : webkit::WKWebsiteDataStore::defaultDataStore();
    webView_ = webkit::WKWebView::make(ui::CGRect{{0, 0}, ui::kDefaultScreenSize}, std::move(configuration));
    auto page = std::make_shared<PageController>(webView_);
    page->title = url_.host().value_or("");
    std::weak_ptr<ASWebAuthenticationSession> weak = weak_from_this();
    // The page owns this button and the session holds the page; a strong reference here would
    // close a cycle, and the destructor would not run.
    page->navigationItem().setLeftBarButtonItem(ui::UIBarButtonItem::system(ui::UIBarButtonItem::SystemItem::cancel, [weak] {
        if (auto session = weak.lock()) {
            session->finish(std::nullopt, ASWebAuthenticationSessionError(ASWebAuthenticationSessionError::Code::canceledLogin));
        }
    }));
    controller_ = ui::UINavigationController::make(page);
    controller_->modalPresentationStyle = ui::UIModalPresentationStyle::pageSheet;
    navigator_ = std::make_shared<Navigator>(weak, page);
    webView_->navigationDelegate = navigator_;

    // Set before anything is shown or loaded, because the callback test and the sheet's delegate
    // act only in this state.
    state_ = State::presented;
    if (auto presenter = anchor->topViewController()) {
        sheetDelegate_ = std::make_shared<SheetDelegate>([weak] {
            // The sheet is already gone; only the outcome is left to report.
            if (auto session = weak.lock(); session && session->state_ == State::presented) {
                session->controller_ = nullptr;
                session->finish(std::nullopt, ASWebAuthenticationSessionError(ASWebAuthenticationSessionError::Code::canceledLogin));
            }
        });
        presenter->present(controller_, true);
        controller_->presentationController()->delegate = sheetDelegate_;
    } else {
        // A window without a controller gets the page as its root; rootOf_ remembers the window so
        // that takePageAway() can empty it again.
        anchor->setRootViewController(controller_);
        rootOf_ = anchor;
    }
    // Loaded last, when the delegate is in place to see the first navigation.
    webView_->load(webkit::URLRequest(url_));
    return true;
}

// On an idle session this also rules out a later start(). A completion that finish() has already
// posted still runs, since it was moved into the queued block.
void ASWebAuthenticationSession::cancel() {
    if (state_ == State::presented) takePageAway();
    state_ = State::finished;
    completion_ = nullptr;
}

void ASWebAuthenticationSession::takePageAway() {
    if (webView_) {
        webView_->stopLoading();
        webView_->navigationDelegate.reset();
    }
    // The root is cleared only while it is still this session's page, so one the app has set in
    // the meantime stays.
    if (auto window = rootOf_.lock(); window && window->rootViewController() == controller_) {
        window->setRootViewController(nullptr);
    } else if (controller_ && controller_->presentingViewController()) {
        controller_->dismiss(true);
    }
    rootOf_.reset();
    controller_ = nullptr;
    navigator_ = nullptr;
    sheetDelegate_ = nullptr;
    webView_ = nullptr;
}

void ASWebAuthenticationSession::finish(std::optional<foundation::URL> callbackURL,
                                        std::optional<ASWebAuthenticationSessionError> error) {
    // The first outcome wins: a callback, Cancel or swipe that comes later is dropped, so the
    // completion is posted at most once.
    if (state_ == State::finished) return;
    // Set before the page goes, so that an event raised while it is taken down finds the session
    // finished.
    state_ = State::finished;
    takePageAway();
    if (!completion_) return;
    auto completion = std::move(completion_);
    completion_ = nullptr;
    // Queued, so that start() or the web view's delegate call can return before the app's handler
    // runs. The block holds the outcome itself and not the session, which may be gone by then.
    dispatch::DispatchQueue::main().async(
        [completion = std::move(completion), callbackURL = std::move(callbackURL), error = std::move(error)] {
            completion(callbackURL, error);
        });
}

}  // namespace authservices
