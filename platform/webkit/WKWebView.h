#pragma once
// A text browser standing in for the platform's web view: it loads a page (a URL request, an
// HTML string with a base URL, or a local file), over the HTTP layer with its data store's
// cookies and its user agent, and shows the page to the driver as accessible items: headings,
// paragraphs, list items, numbered links, form fields and buttons. A person (or a test) types
// into fields and activates links and buttons; links and form submissions become navigations.
//
// Every navigation goes through the navigation delegate: the first request of each load and
// every redirect hop (redirects are followed here, one hop at a time, so a delegate can stop at
// a callback URL before it is requested). Loads run asynchronously; the delegate hears of them
// on the main queue. A policy that cancels ends the navigation silently, leaving the page as
// it was. Answers of any status are shown (as browsers show error pages); only a failed
// transport, an unreadable file or a scheme the view cannot load is reported as a failure.
//
// A PDF's text is read off the main queue (see PDFText.h): the navigation stays loading until it
// is read, and pageText() then says whether all of it is shown.
//
// Scripts: the view runs none, except the one measure screens take of their content,
// "document.documentElement.scrollHeight" (see contentHeight in HTMLDocument.h). Any other
// script completes with a WKErrorDomain error.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/ui/UIView.h"
#include "platform/webkit/URLRequest.h"
#include "platform/webkit/WKNavigation.h"
#include "platform/webkit/WKWebViewConfiguration.h"

namespace webkit {

struct HTMLDocument;

// How much of its text the page shows: all of it; the part read before the reading of a document
// was cut short (a bound, the reader's limit, a fault of the reader); or none (a document the
// view names without text to show: an image, a PDF scanned, locked, damaged or unread).
enum class WKPageText { whole, partial, none };

class WKWebView : public ui::UIView {
public:
    using ScriptCompletion = std::function<void(std::any result, std::optional<foundation::NSError> error)>;

    // Use make(): loads need the view owned by a shared pointer.
    WKWebView(ui::CGRect frame, WKWebViewConfiguration configuration);
    static std::shared_ptr<WKWebView> make(ui::CGRect frame = {}, WKWebViewConfiguration configuration = {});
    ~WKWebView() override;

    std::string className() const override { return "WKWebView"; }

    const WKWebViewConfiguration& configuration() const { return configuration_; }
    std::weak_ptr<WKNavigationDelegate> navigationDelegate;
    // Sent as User-Agent instead of defaultUserAgent() when set.
    std::optional<std::string> customUserAgent;
    bool isOpaque = true;
    bool allowsLinkPreview = true;

    // Each starts a new navigation, replacing one still loading (which then fails as cancelled).
    std::shared_ptr<WKNavigation> load(URLRequest request);
    // The page's links and forms resolve against baseURL; without one the page is about:blank.
    std::shared_ptr<WKNavigation> loadHTMLString(std::string html, std::optional<foundation::URL> baseURL);
    // Reads a local file; later file navigations may read only under readAccessURL (the file
    // itself, or a folder URL ending with "/").
    std::shared_ptr<WKNavigation> loadFileURL(foundation::URL url, foundation::URL readAccessURL);
    void stopLoading();

    // The page shown (or being committed); nothing before the first load commits.
    std::optional<foundation::URL> url() const;
    std::string title() const;
    bool isLoading() const;
    // Of the page shown; whole before the first load commits.
    WKPageText pageText() const;

    // The result (a double for the height) or the error reach the completion on the main queue.
    void evaluateJavaScript(const std::string& script, ScriptCompletion completion = nullptr);

    std::vector<ui::AccessibleItem> accessibleItems() const override;
    // Links navigate; submit buttons send their form; checkboxes and radio buttons toggle.
    bool activateItem(size_t index) override;
    // Fills a text field or picks a select's option by its label or value.
    bool typeIntoItem(size_t index, const std::string& text) override;

    static std::string defaultUserAgent();

private:
    struct Impl;

    std::shared_ptr<WKWebView> self();

    WKWebViewConfiguration configuration_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace webkit
