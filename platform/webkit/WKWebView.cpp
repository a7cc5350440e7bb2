/*
 * Loads pages into a web view, one navigation at a time, and answers what screens ask of the page
 * shown. A load goes through start, decide, proceed and fetch, then straight to commit or by way
 * of readFile or send and show; a redirect goes back to decide, so the delegate is asked again.
 * Steps are queued on the main queue, and Impl::current says which navigation still counts: queued
 * work checks it through live and drops out once another load or a stop has changed it. The
 * accessors and item methods work on the last committed document.
 */
#include "platform/webkit/WKWebView.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/ByteCountFormatter.h"
#include "platform/foundation/FileType.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/URLComponents.h"
#include "platform/http/Session.h"
#include "platform/ui/SystemTexts.h"
#include "platform/webkit/HTMLDocument.h"
#include "platform/webkit/PDFText.h"
#include "platform/webkit/WKError.h"

namespace webkit {

namespace {

// The hop is counted before the comparison in redirect, so 16 redirects are followed and the 17th
// fails the load.
constexpr int kMaximumRedirects = 16;
// The one script evaluateJavaScript answers. It is matched as text after stripScript, so other
// spacing inside it or another way to write it counts as a different script.
constexpr const char* kMeasureScript = "document.documentElement.scrollHeight";
constexpr const char* kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

// Empty for a URL without a scheme. The cast to unsigned char is needed because std::tolower is
// undefined for negative values, which a plain char can hold.
std::string lowerScheme(const foundation::URL& url) {
    std::string s = url.scheme().value_or("");
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Scheme, host and port, with the scheme's default port when none is written.
std::tuple<std::string, std::string, int> origin(const foundation::URL& url) {
    const std::string scheme = lowerScheme(url);
    // Lets a URL that writes port 443 with https equal one that leaves the port out. Other schemes
    // get -1, which no written port matches.
    const int defaultPort = scheme == "https" ? 443 : scheme == "http" ? 80 : -1;
    return {scheme, foundation::lowercased(url.host().value_or("")), url.port().value_or(defaultPort)};
}

// Other 3xx answers, 304 for one, are not followed and go to show like a normal page.
bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Takes white space and semicolons off the end but only white space off the start, so " a.b ; "
// becomes "a.b" and compares equal to the bare expression.
std::string stripScript(std::string script) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!script.empty() && (isSpace(script.back()) || script.back() == ';')) script.pop_back();
    size_t start = 0;
    while (start < script.size() && isSpace(script[start])) ++start;
    return script.substr(start);
}

// Work is queued even when the caller is already on the main queue, so a callback doesn't run
// inside the call that caused it.
void onMain(std::function<void()> work) { dispatch::DispatchQueue::main().async(std::move(work)); }

}  // namespace

struct WKWebView::Impl {
    // One step of a navigation: the request to decide on and, for an HTML string, its text.
    struct Step {
        URLRequest request;
        WKNavigationType type = WKNavigationType::other;
        std::optional<std::string> html;
        // Chooses the delegate call in proceed: a start for the first request, a server redirect
        // for the hops, where redirect sets it to false.
        bool first = true;
    };

    std::unique_ptr<http::Session> session;
    // Starts as an empty document, so title, accessibleItems and the script answer can read it
    // before anything has loaded.
    std::shared_ptr<HTMLDocument> document = std::make_shared<HTMLDocument>();
    WKPageText pageText = WKPageText::whole;
    // Address of the committed page, not of the one being loaded; links and forms resolve against
    // it.
    std::optional<foundation::URL> pageURL;
    // Set by loadFileURL alone and kept until its next call. While it is absent, mayRead refuses
    // every file.
    std::optional<foundation::URL> readAccess;
    // Set while a load runs, null otherwise. Its pointer also serves as the token by which live
    // tells queued work of this load from that of an earlier one.
    std::shared_ptr<WKNavigation> current;
    std::shared_ptr<http::DataTask> task;
    // The reading of the PDF the navigation shows, while it runs off the main queue.
    std::shared_ptr<PDFReading> reading;
    int hops = 0;
    unsigned long long nextIdentifier = 1;

    static Impl& of(WKWebView& view) { return *view.impl_; }

    // Common entry of all loads. The first decide is queued rather than called, so the caller
    // holds the returned navigation before the delegate hears of it.
    static std::shared_ptr<WKNavigation> start(WKWebView& view, Step step) {
        auto& impl = of(view);
        if (impl.current) supersede(view);
        auto navigation = std::make_shared<WKNavigation>(impl.nextIdentifier++);
        impl.current = navigation;
        // Reset here and not in decide, because redirects pass through decide again and their
        // count must go on.
        impl.hops = 0;
        std::weak_ptr<WKWebView> weak = view.self();
        onMain([weak, navigation, step = std::move(step)] { decide(weak, navigation, step); });
        return navigation;
    }

    // The navigation's request or its PDF's reader, ended: a navigation replaced or stopped, or a
    // view gone, leaves nothing running behind it.
    void endWork() {
        if (task) task->cancel();
        task = nullptr;
        if (reading) reading->stop();
        reading = nullptr;
    }

    // Needs a current navigation, which start checks first. It is cleared before endWork, so a
    // completion set off by the cancelling no longer passes live and the failure is reported once,
    // by the block queued here.
    static void supersede(WKWebView& view) {
        auto& impl = of(view);
        auto old = impl.current;
        impl.current = nullptr;
        impl.endWork();
        std::weak_ptr<WKWebView> weak = view.self();
        // Queued before start queues the new load's decide, so the delegate hears that the old
        // load was cancelled before it is asked about the new one.
        onMain([weak, old] {
            auto v = weak.lock();
            if (!v) return;
            if (auto d = v->navigationDelegate.lock()) {
                d->didFailProvisionalNavigation(*v, *old, makeError(NSURLErrorDomain, URLErrorCode::cancelled, "cancelled"));
            }
        });
    }

    // The view when it still lives and the navigation is still the one it is loading.
    static std::shared_ptr<WKWebView> live(const std::weak_ptr<WKWebView>& weak, const std::shared_ptr<WKNavigation>& nav) {
        // The strong reference returned also keeps the view alive while the caller works with it,
        // even if a delegate lets go of its own.
        auto v = weak.lock();
        if (!v || v->impl_->current != nav) return nullptr;
        return v;
    }

    static void decide(std::weak_ptr<WKWebView> weak, std::shared_ptr<WKNavigation> nav, Step step) {
        auto v = live(weak, nav);
        if (!v) return;
        // Shared because a std::function may be copied: every copy of the handler has to see that
        // one of them has already answered.
        auto decided = std::make_shared<bool>(false);
        WKNavigationDelegate::DecisionHandler handler = [weak, nav, step, decided](WKNavigationActionPolicy policy) {
            if (*decided) return;
            *decided = true;
            // The delegate may answer from inside decidePolicyFor. Queueing lets that call return
            // before the load moves on, and proceed checks anew whether the navigation still
            // counts, since an answer may come much later.
            onMain([weak, nav, step, policy] { proceed(weak, nav, step, policy); });
        };
        if (auto d = v->navigationDelegate.lock()) d->decidePolicyFor(*v, WKNavigationAction{step.request, step.type}, handler);
        else handler(WKNavigationActionPolicy::allow);
    }

    static void proceed(const std::weak_ptr<WKWebView>& weak, const std::shared_ptr<WKNavigation>& nav, const Step& step,
                        WKNavigationActionPolicy policy) {
        auto v = live(weak, nav);
        if (!v) return;
        // A refused load ends quietly: no failure is reported, and the page shown before stays.
        if (policy == WKNavigationActionPolicy::cancel) {
            of(*v).current = nullptr;
            return;
        }
        if (auto d = v->navigationDelegate.lock()) {
            if (step.first) d->didStartProvisionalNavigation(*v, *nav);
            else d->didReceiveServerRedirectForProvisionalNavigation(*v, *nav);
        }
        // The delegate may have stopped the load or begun another in the call just made; without
        // this second check the old request would still be sent.
        if (!live(weak, nav)) return;
        fetch(*v, nav, step);
    }

    static void fail(WKWebView& view, const std::shared_ptr<WKNavigation>& nav, const foundation::NSError& error) {
        auto& impl = of(view);
        // Cleared before the delegate is told, so isLoading is already false there, and a retry
        // started from the callback doesn't supersede this navigation and report it a second time.
        impl.current = nullptr;
        impl.task = nullptr;
        if (auto d = view.navigationDelegate.lock()) d->didFailProvisionalNavigation(view, *nav, error);
    }

    // Puts the new page in place, then reports it. Document, page text and URL are all set before
    // didCommit, so a delegate reading the view there sees the new page. The navigation stays
    // current during didCommit and is cleared before didFinish, so a load started from didFinish
    // supersedes nothing, while one started from didCommit reports this one as cancelled.
    static void commit(WKWebView& view, const std::shared_ptr<WKNavigation>& nav, HTMLDocument document,
                       foundation::URL url, WKPageText pageText = WKPageText::whole) {
        auto& impl = of(view);
        impl.document = std::make_shared<HTMLDocument>(std::move(document));
        impl.pageText = pageText;
        impl.pageURL = std::move(url);
        impl.task = nullptr;
        std::weak_ptr<WKWebView> weak = view.self();
        if (auto d = view.navigationDelegate.lock()) d->didCommit(view, *nav);
        if (!live(weak, nav)) return;  // the delegate started another load
        impl.current = nullptr;
        if (auto d = view.navigationDelegate.lock()) d->didFinish(view, *nav);
    }

    // Commits the answer as a page. A PDF's text follows its heading once read, off the main queue:
    // the reader may take its whole processor time, and the screen stays live meanwhile, the
    // navigation still loading. A navigation replaced or stopped meanwhile drops what was read.
    static void show(WKWebView& view, const std::shared_ptr<WKNavigation>& nav,
                     const std::optional<std::string>& mimeType, std::string body, foundation::URL url) {
        // An answer without a type is taken for HTML, which also covers a file whose type could
        // not be told.
        const std::string type = mimeType.value_or("text/html");
        if (type == "text/html" || type == "application/xhtml+xml") {
            return commit(view, nav, HTMLDocument::parse(body, view.configuration_.dataDetectorTypes), std::move(url));
        }
        // HTML was taken above, so this gets the other text types, such as text/css, and shows
        // their source as it is.
        if (type.rfind("text/", 0) == 0) return commit(view, nav, HTMLDocument::plainText(body), std::move(url));
        // Documents the view cannot lay out (PDF, images) are named with their type and size, in
        // the system's words and the way its locale writes sizes; what a PDF's pages say follows.
        std::string name = url.lastPathComponent();
        HTMLDocument doc;
        // May be empty, for a URL without a last component; the item below then says the system's
        // word for a document, while the title stays empty.
        doc.title = name;
        doc.items.push_back({DocumentItem::Role::text,
                             (name.empty() ? ui::systemText("Document") : name) + " (" + type + ", " +
                                 foundation::ByteCountFormatter::string(static_cast<std::int64_t>(body.size()),
                                                                        ui::systemLocale()) +
                                 ")",
                             0, {}, {}, -1, false});
        // Other types are finished here. A PDF goes on below and is not committed until its text
        // has been read, so the old page stays up until then.
        if (type != "application/pdf") return commit(view, nav, std::move(doc), std::move(url), WKPageText::none);
        std::weak_ptr<WKWebView> weak = view.self();
        // Held through a shared pointer so that copying the closure doesn't copy the whole file.
        // Being const, it can be read off the main queue without a lock.
        auto bytes = std::make_shared<const std::string>(std::move(body));
        auto reading = std::make_shared<PDFReading>();
        // Kept on the view so that endWork can stop the reader. The closure holds its own
        // reference, so the object outlives a stop that comes while the reading runs.
        of(view).reading = reading;
        dispatch::DispatchQueue::global(dispatch::QoS::userInitiated)
            .async([weak, nav, bytes, reading, processorTime = view.configuration_.pdfProcessorTime,
                    doc = std::move(doc), url = std::move(url)] {
                // Runs off the main queue and so touches just what was captured; the view is
                // looked up again in the block sent back to main.
                auto text = std::make_shared<PDFText>(readPDFText(*bytes, processorTime, reading.get()));
                onMain([weak, nav, text, doc, url] {
                    auto v = live(weak, nav);
                    if (!v) return;
                    // Only after the live check: if the navigation had been replaced, this field
                    // could already hold the reader of the newer one.
                    of(*v).reading = nullptr;
                    // Captures are const in this closure, so the lines are added to a copy.
                    HTMLDocument page = doc;
                    for (auto& line : text->lines)
                        page.items.push_back({DocumentItem::Role::text, std::move(line), 0, {}, {}, -1, false});
                    // No lines at all gives none, even when the reading was cut short; partial
                    // needs at least one line to show.
                    const auto shown = text->lines.empty() ? WKPageText::none
                                       : text->cut         ? WKPageText::partial
                                                           : WKPageText::whole;
                    commit(*v, nav, std::move(page), url, shown);
                });
            });
    }

    // By the one rule every reader of a file goes by: its extension in any case, its bytes where
    // the name says nothing or another type.
    static std::optional<std::string> mimeTypeOfFile(const foundation::URL& url) {
        return foundation::mimeTypeForFileTypeExtension(foundation::fileTypeExtension(url));
    }

    // Compared on decoded, normalised paths, so "%2e%2e" cannot climb out of the granted folder.
    static bool mayRead(const Impl& impl, const foundation::URL& url) {
        // Without a granted file URL nothing can be read, whatever method asked for the load.
        if (!impl.readAccess || !impl.readAccess->isFileURL() || !url.isFileURL()) return false;
        // Normalising works on the text of the path: /docs/a/../b.html becomes /docs/b.html before
        // it is compared.
        const auto path = std::filesystem::path(url.path()).lexically_normal();
        const auto allowed = std::filesystem::path(impl.readAccess->path()).lexically_normal();
        if (path == allowed) return true;
        // Whether the grant is a folder is told by the final slash of its URL, not by looking at
        // the disk.
        const std::string& granted = impl.readAccess->percentEncodedPath();
        if (granted.empty() || granted.back() != '/') return false;  // a file grants only itself
        // Compares whole path components, not characters, so a grant for a folder named docs does
        // not let through one named docs2. Both ends are passed because the requested path may be
        // the shorter of the two.
        auto [end, _] = std::mismatch(allowed.begin(), allowed.end(), path.begin(), path.end());
        return end == allowed.end();
    }

    // Picks the source by what the step carries, then by scheme. HTML text comes first, as its URL
    // is just the address the page goes by and is not to be fetched.
    static void fetch(WKWebView& view, const std::shared_ptr<WKNavigation>& nav, const Step& step) {
        if (step.html) {
            return commit(view, nav, HTMLDocument::parse(*step.html, view.configuration_.dataDetectorTypes),
                          step.request.url.value_or(*foundation::URL::fromString("about:blank")));
        }
        if (!step.request.url) return fail(view, nav, makeError(NSURLErrorDomain, URLErrorCode::badURL, "bad URL"));
        const foundation::URL& url = *step.request.url;
        const std::string scheme = lowerScheme(url);
        // Any about URL gives an empty page.
        if (scheme == "about") return commit(view, nav, HTMLDocument{}, url);
        if (scheme == "file") return readFile(view, nav, url);
        if (scheme != "http" && scheme != "https") {
            return fail(view, nav,
                        makeError(NSURLErrorDomain, URLErrorCode::unsupportedURL, "unsupported URL", url.absoluteString()));
        }
        send(view, nav, step);
    }

    static void readFile(WKWebView& view, const std::shared_ptr<WKNavigation>& nav, const foundation::URL& url) {
        // Checked before the file is opened, so a file outside the grant gets the same error
        // whether it exists or not.
        if (!mayRead(of(view), url)) {
            return fail(view, nav,
                        makeError(NSURLErrorDomain, URLErrorCode::noPermissionsToReadFile,
                                  "The web view may not read this file", url.absoluteString()));
        }
        std::ifstream in(url.path(), std::ios::binary);
        if (!in) {
            return fail(view, nav,
                        makeError(NSURLErrorDomain, URLErrorCode::fileDoesNotExist, "The file does not exist",
                                  url.absoluteString()));
        }
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        show(view, nav, mimeTypeOfFile(url), std::move(body), url);
    }

    // Made at the first HTTP request and kept for the view's later ones. It takes the cookie store
    // of the view's data store, which the constructor makes sure is there.
    http::Session& httpSession(WKWebView& view) {
        if (!session) {
            http::SessionConfiguration configuration;
            configuration.cookieStore = view.configuration_.websiteDataStore->httpCookieStore().store();
            configuration.queueLabel = "com.kestrova.webkit.session";
            session = std::make_unique<http::Session>(std::move(configuration));
        }
        return *session;
    }

    static void send(WKWebView& view, const std::shared_ptr<WKNavigation>& nav, const Step& step) {
        http::Request request(*step.request.url);
        request.method = step.request.httpMethod;
        request.body = step.request.httpBody;
        request.timeoutInterval = step.request.timeoutInterval;
        // The session must hand redirects back, since redirect asks the delegate about each hop,
        // counts it and drops credentials where the origin changes.
        request.followRedirects = false;
        request.headers.set("User-Agent", view.customUserAgent.value_or(defaultUserAgent()));
        request.headers.set("Accept", kAccept);
        // Applied after the defaults above, so that a request can bring its own User-Agent or
        // Accept.
        for (const auto& [name, value] : step.request.allHTTPHeaderFields) request.headers.set(name, value);

        std::weak_ptr<WKWebView> weak = view.self();
        auto& impl = of(view);
        // No validation is asked for: an HTTP error status is not a failed load, and the body of a
        // 404 is shown as a page. Kept in task so that endWork can cancel it.
        impl.task = impl.httpSession(view).dataTask(
            std::move(request), http::Validation::none(), dispatch::DispatchQueue::main(),
            [weak, nav, step](http::DataResponse answer) {
                auto v = live(weak, nav);
                if (!v) return;
                const std::string failing = step.request.url->absoluteString();
                if (answer.error) return fail(*v, nav, urlError(*answer.error, failing));
                if (!answer.response) {
                    return fail(*v, nav, makeError(NSURLErrorDomain, URLErrorCode::unknown, "no answer", failing));
                }
                const http::Response& response = *answer.response;
                const auto location = response.headers.value("Location");
                // A redirect status without a Location has nowhere to go, so its body is shown
                // instead.
                if (isRedirect(response.statusCode) && location) return redirect(*v, nav, step, response, *location);
                // The answer's own URL becomes the page's address; the requested one stands in
                // when it is empty.
                show(*v, nav, response.mimeType(), response.body.toString(),
                     response.url.absoluteString().empty() ? *step.request.url : response.url);
            });
        impl.task->resume();
    }

    static void redirect(WKWebView& view, const std::shared_ptr<WKNavigation>& nav, const Step& step,
                         const http::Response& response, const std::string& location) {
        auto& impl = of(view);
        if (++impl.hops > kMaximumRedirects) {
            return fail(view, nav,
                        makeError(NSURLErrorDomain, URLErrorCode::httpTooManyRedirects, "too many HTTP redirects",
                                  step.request.url->absoluteString()));
        }
        // Location may be relative, and is then resolved against the URL of this hop, not that of
        // the first request.
        auto target = foundation::URL::fromString(location, *step.request.url);
        if (!target) {
            return fail(view, nav, makeError(NSURLErrorDomain, URLErrorCode::badURL, "bad redirect location", location));
        }
        // Begins as a copy, so a 307 or 308 repeats the method, body and headers unless something
        // below changes them.
        Step next = step;
        next.first = false;
        // Whatever began the load, a hop is reported as other, so a delegate that looks for link
        // clicks sees just the first request as one.
        next.type = WKNavigationType::other;
        // A credential the first page was given is for its origin only: a hop elsewhere goes
        // without it, and it stays dropped for the hops after (a way back included).
        if (origin(*target) != origin(*step.request.url)) next.request.allHTTPHeaderFields.remove("Authorization");
        next.request.url = *target;
        // 303, and 301/302 after a POST, turn into a GET without the body, as browsers do.
        const bool toGet = response.statusCode == 303 ||
                           ((response.statusCode == 301 || response.statusCode == 302) && step.request.httpMethod == "POST");
        if (toGet) {
            next.request.httpMethod = "GET";
            next.request.httpBody = {};
            // These describe the body that was just dropped.
            next.request.allHTTPHeaderFields.remove("Content-Type");
            next.request.allHTTPHeaderFields.remove("Content-Length");
        }
        // Goes back to decide, not start: the navigation object and its hop count carry on, and
        // the delegate can still refuse the new address.
        decide(view.self(), nav, std::move(next));
    }

    // The URL links and forms resolve against: the page's base element, else the page itself.
    std::optional<foundation::URL> baseURL() const {
        if (document->baseHref && pageURL) {
            // The base element may itself be relative to the page. One that can't be parsed falls
            // through to the page's URL.
            if (auto base = foundation::URL::fromString(*document->baseHref, *pageURL)) return base;
        }
        return pageURL;
    }

    std::optional<foundation::URL> resolve(const std::string& reference) const {
        const auto base = baseURL();
        // An about page, or no page yet, gives nothing to resolve against. There a reference has
        // to bring its own scheme: "next.html" yields nothing.
        if (base && lowerScheme(*base) != "about") return foundation::URL::fromString(reference, *base);
        auto absolute = foundation::URL::fromString(reference);
        if (absolute && absolute->scheme()) return absolute;
        return std::nullopt;
    }
};

WKWebView::WKWebView(ui::CGRect frame, WKWebViewConfiguration configuration)
    : configuration_(std::move(configuration)), impl_(std::make_unique<Impl>()) {
    this->frame = frame;
    if (!configuration_.websiteDataStore) configuration_.websiteDataStore = WKWebsiteDataStore::defaultDataStore();
}

// The way to create a view: self needs it to be owned by a shared pointer, and shared_from_this
// throws std::bad_weak_ptr when it isn't.
std::shared_ptr<WKWebView> WKWebView::make(ui::CGRect frame, WKWebViewConfiguration configuration) {
    return std::make_shared<WKWebView>(frame, std::move(configuration));
}

// Queued blocks hold the view weakly and find it gone; the request and the PDF reader have to be
// ended here.
WKWebView::~WKWebView() { impl_->endWork(); }

std::shared_ptr<WKWebView> WKWebView::self() { return std::static_pointer_cast<WKWebView>(shared_from_this()); }

std::string WKWebView::defaultUserAgent() { return "Mozilla/5.0 (X11; Linux x86_64) KestrovaWebView/1.0"; }

std::shared_ptr<WKNavigation> WKWebView::load(URLRequest request) {
    return Impl::start(*this, {std::move(request), WKNavigationType::other, std::nullopt, true});
}

std::shared_ptr<WKNavigation> WKWebView::loadHTMLString(std::string html, std::optional<foundation::URL> baseURL) {
    URLRequest request;
    // Without a base the page goes by about:blank, so its relative links resolve to nothing unless
    // it has a base element of its own.
    request.url = baseURL ? std::move(baseURL) : foundation::URL::fromString("about:blank");
    return Impl::start(*this, {std::move(request), WKNavigationType::other, std::move(html), true});
}

std::shared_ptr<WKNavigation> WKWebView::loadFileURL(foundation::URL url, foundation::URL readAccessURL) {
    // In place before the load starts, because readFile checks it later, when the queued steps get
    // there.
    impl_->readAccess = std::move(readAccessURL);
    return Impl::start(*this, {URLRequest(std::move(url)), WKNavigationType::other, std::nullopt, true});
}

// Tells the delegate nothing, unlike a load replaced by another. Steps already queued fail the
// live check and do nothing.
void WKWebView::stopLoading() {
    impl_->endWork();
    impl_->current = nullptr;
}

std::optional<foundation::URL> WKWebView::url() const { return impl_->pageURL; }
std::string WKWebView::title() const { return impl_->document->title; }
// True from the moment a load method returns, so also while the delegate is still deciding, and
// throughout didCommit, but already false in didFinish.
bool WKWebView::isLoading() const { return impl_->current != nullptr; }
WKPageText WKWebView::pageText() const { return impl_->pageText; }

void WKWebView::evaluateJavaScript(const std::string& script, ScriptCompletion completion) {
    if (!completion) return;
    if (stripScript(script) == kMeasureScript) {
        // Measured now, from the committed document at the view's present width; a page committed
        // before the completion runs does not change the answer.
        const double height = contentHeight(*impl_->document, frame.size.width);
        return onMain([completion, height] { completion(std::any(height), std::nullopt); });
    }
    auto error = makeError(WKErrorDomain, WKErrorCode::javaScriptExceptionOccurred,
                           "This web view runs no scripts besides " + std::string(kMeasureScript));
    onMain([completion, error] { completion(std::any(), error); });
}

// Gives one entry for each document item, in the same order, so a position in this list is the
// index activateItem and typeIntoItem expect.
std::vector<ui::AccessibleItem> WKWebView::accessibleItems() const {
    std::vector<ui::AccessibleItem> out;
    const auto& doc = *impl_->document;
    for (const auto& item : doc.items) {
        ui::AccessibleItem a;
        a.text = item.text;
        a.identifier = item.identifier;
        a.level = item.level;
        switch (item.role) {
            case DocumentItem::Role::text: a.kind = "text"; break;
            case DocumentItem::Role::heading: a.kind = "heading"; break;
            case DocumentItem::Role::listItem: a.kind = "listItem"; break;
            case DocumentItem::Role::image: a.kind = "image"; break;
            case DocumentItem::Role::link:
                a.kind = "link";
                a.interactive = true;
                break;
            case DocumentItem::Role::control: {
                // The item holds only an index; state such as checked or value lives in the
                // document's controls, where activateItem and typeIntoItem change it.
                const auto& c = doc.controls[static_cast<size_t>(item.control)];
                a.interactive = true;
                a.enabled = !c.disabled;
                switch (c.kind) {
                    case FormControl::Kind::checkbox:
                    case FormControl::Kind::radio:
                        a.kind = c.kind == FormControl::Kind::checkbox ? "checkbox" : "radio";
                        a.value = c.checked ? "checked" : "unchecked";
                        break;
                    case FormControl::Kind::select:
                        a.kind = "select";
                        // Shows the option's label, though the control stores the option's value.
                        a.value = c.selectedOptionLabel();
                        break;
                    case FormControl::Kind::submit:
                    case FormControl::Kind::button:
                    case FormControl::Kind::reset: a.kind = "button"; break;
                    case FormControl::Kind::password:
                        a.kind = "field";
                        // Never shown: one bullet per character typed.
                        for (unsigned char ch : c.value) {
                            // Skips UTF-8 continuation bytes, which have the form 10xxxxxx. The
                            // letter é is C3 A9: C3 masked gives C0 and adds a bullet, A9 gives 80
                            // and adds none.
                            if ((ch & 0xC0) != 0x80) a.value += "\u2022";
                        }
                        break;
                    default:
                        a.kind = "field";
                        a.value = c.value;
                }
                break;
            }
        }
        out.push_back(std::move(a));
    }
    return out;
}

// True when a control changed or a load was started, false when the item does nothing. A started
// load may still be refused by the delegate or fail.
bool WKWebView::activateItem(size_t index) {
    auto doc = impl_->document;  // a navigation may replace it
    if (index >= doc->items.size()) return false;
    const DocumentItem& item = doc->items[index];
    if (item.role == DocumentItem::Role::link) {
        if (item.href.rfind("javascript:", 0) == 0) return false;
        auto target = impl_->resolve(item.href);
        if (!target) return false;
        Impl::start(*this, {URLRequest(*target), WKNavigationType::linkActivated, std::nullopt, true});
        return true;
    }
    if (item.role != DocumentItem::Role::control) return false;
    auto& c = doc->controls[static_cast<size_t>(item.control)];
    if (c.disabled) return false;
    switch (c.kind) {
        case FormControl::Kind::checkbox: c.checked = !c.checked; return true;
        case FormControl::Kind::radio:
            // A group is the radios sharing form and name. The loop clears the pressed one as
            // well, so it has to be set afterwards.
            for (auto& other : doc->controls) {
                if (other.kind == FormControl::Kind::radio && other.form == c.form && other.name == c.name) other.checked = false;
            }
            c.checked = true;
            return true;
        case FormControl::Kind::submit: break;
        default: return false;  // fields take text; plain buttons and resets need scripts
    }
    // A submit button outside a form has nothing to send.
    if (c.form < 0) return false;
    const HTMLForm& form = doc->forms[static_cast<size_t>(c.form)];
    // An empty action means the page's own URL, even when a base element points elsewhere; a
    // written one goes through resolve and so respects that element.
    auto target = form.action.empty() ? impl_->pageURL : impl_->resolve(form.action);
    if (!target) return false;
    // The pressed button's index goes along, so the data set is built for this button and not
    // another of the form.
    const std::string encoded = formURLEncode(doc->formDataSet(c.form, item.control));
    URLRequest request;
    if (form.method == "post") {
        request.url = *target;
        request.httpMethod = "POST";
        request.httpBody = foundation::Data::fromString(encoded);
        request.allHTTPHeaderFields.set("Content-Type", "application/x-www-form-urlencoded");
    } else {
        auto components = foundation::URLComponents::fromURL(*target);
        // The form's data takes the place of a query the action already had: "find?x=1" with the
        // field q=tea asks for "find?q=tea".
        if (!components.setPercentEncodedQuery(encoded)) return false;
        request.url = components.url();
        if (!request.url) return false;
    }
    Impl::start(*this, {std::move(request), WKNavigationType::formSubmitted, std::nullopt, true});
    return true;
}

// Changes the control in the current document in place, so a later submit sends the new value. A
// page committed afterwards brings its own controls.
bool WKWebView::typeIntoItem(size_t index, const std::string& text) {
    auto& doc = *impl_->document;
    if (index >= doc.items.size() || doc.items[index].role != DocumentItem::Role::control) return false;
    auto& c = doc.controls[static_cast<size_t>(doc.items[index].control)];
    if (c.disabled) return false;
    switch (c.kind) {
        case FormControl::Kind::text:
        case FormControl::Kind::password:
        // The text replaces what was there; it is not appended.
        case FormControl::Kind::textarea: c.value = text; return true;
        case FormControl::Kind::select:
            for (const auto& [value, label] : c.options) {
                // Matches what the user sees or what the form sends, and the first match wins.
                // With an option of value "de" and label "Germany", either text stores "de". No
                // match leaves the selection as it was.
                if (label == text || value == text) {
                    c.value = value;
                    return true;
                }
            }
            return false;
        default: return false;
    }
}

}  // namespace webkit
