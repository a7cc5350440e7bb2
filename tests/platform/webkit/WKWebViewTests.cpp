// The web view against the local platform server: cookies and user agent on the wire, every
// navigation (redirect hops included) offered to the delegate, forms, failures, the measure
// script and the in-app browser.
#include <fstream>

#include <gtest/gtest.h>

#include "platform/foundation/Locale.h"
#include "platform/http/CookieStore.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIWindow.h"
#include "platform/webkit/HTMLDocument.h"
#include "platform/webkit/InAppBrowser.h"
#include "platform/webkit/WKError.h"
#include "tests/platform/webkit/WebViewTestSupport.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualMainQueue.h"

using namespace webkit;
using webtest::itemIndex;
using webtest::RecordingDelegate;

namespace {

constexpr double kDeadline = 60;  // seconds of real time, far above any local load
constexpr const char* kSeedClientId = "5f0c2d1e-8a3b-4c7d-9e2f-1a6b3c8d4e70";  // staging client of the seed

// The result of parsing is dereferenced unchecked, so this is for addresses known to be well
// formed.
foundation::URL url(const std::string& text) { return *foundation::URL::fromString(text); }

class WebViewTest : public testsupport::PlatformServerTest {
protected:
    dispatch::VirtualMainQueue mainQueue;
    // One delegate serves each view that makeView returns, so its counts and lists run on through
    // a test, even from one view to the next.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    std::shared_ptr<WKWebView> makeView(WKWebViewConfiguration configuration = {}) {
        auto view = WKWebView::make({{0, 0}, {390, 844}}, std::move(configuration));
        view->navigationDelegate = delegate;
        return view;
    }

    // The count is the total since the test began, not the loads since the last call: after one
    // finished page, the next is awaited with finishes(2). It returns false if the deadline passes
    // first, which is why callers wrap it in ASSERT_TRUE.
    bool finishes(int count) {
        return mainQueue.runUntil([&] { return delegate->finished >= count; }, kDeadline);
    }

    // The account service's generic sign-in page, redirecting to `redirect`.
    std::string authorizePage(const std::string& redirect) const {
        // The redirect is appended as it stands, without percent-encoding. The state S-42 is
        // looked for again in the posted form and in the redirect that follows sign-in.
        return platform.url("/oauth2/v1/authorize?client_id=") + kSeedClientId +
               "&response_type=code&state=S-42&redirect_uri=" + redirect;
    }
};

TEST_F(WebViewTest, PageGoesOutWithTheStoreCookiesAndTheCustomUserAgent) {
    const auto page = url(authorizePage(platform.url("/landing")));
    // As screens do: the app group's session cookie is copied into the web views' store.
    auto shared = http::CookieStore::sharedForGroup("group.com.kestrova.app");
    // The cookie goes into the group's store first, and the loop below copies over what that store
    // returns for the page's address.
    shared->setCookie(webtest::loopbackCookie("_kestrova_session", "web-1"));
    for (const auto& cookie : shared->cookies(page)) WKWebsiteDataStore::defaultDataStore()->httpCookieStore().setCookie(cookie);

    auto view = makeView();
    view->customUserAgent = "Kestrova-Test/1.0";
    view->load(URLRequest(page));
    // The view counts as loading as soon as load returns, before the main queue has run.
    EXPECT_TRUE(view->isLoading());
    ASSERT_TRUE(finishes(1));
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->title(), "Sign in");
    EXPECT_EQ(view->url(), page);
    ASSERT_EQ(delegate->actions.size(), 1u);
    // A load the app starts itself is reported as other, unlike a tapped link or a sent form.
    EXPECT_EQ(delegate->actions[0].navigationType, WKNavigationType::other);

    auto seen = platform.server().requests("/oauth2/v1/authorize");
    ASSERT_EQ(seen.size(), 1u);
    // The whole header is compared, so a further cookie sent along would fail the test too.
    EXPECT_EQ(seen[0].header("Cookie"), "_kestrova_session=web-1");
    EXPECT_EQ(seen[0].header("User-Agent"), "Kestrova-Test/1.0");

    // A private store has none of them.
    auto privateView = makeView({WKWebsiteDataStore::nonPersistentDataStore()});
    // This is the same address as before, so a difference in the headers can come only from the
    // view's own store and settings.
    privateView->load(URLRequest(page));
    ASSERT_TRUE(finishes(2));
    seen = platform.server().requests("/oauth2/v1/authorize");
    ASSERT_EQ(seen.size(), 2u);
    // The server's list keeps the earlier request, so the private view's is the second one. It
    // must carry no Cookie header at all, and it shows the default user agent because
    // customUserAgent was set on the other view only.
    EXPECT_FALSE(seen[1].header("Cookie"));
    EXPECT_EQ(seen[1].header("User-Agent"), WKWebView::defaultUserAgent());
}

TEST_F(WebViewTest, LinkTapCancelledByTheDelegateSendsNothing) {
    auto view = makeView();
    // The HTML is given directly, with the server's root as its base address; the link's path is
    // resolved against that base when it is tapped.
    view->loadHTMLString(R"(<p>See <a id="go" href="/v1/companies/suggest?query=ab">companies</a>.</p>)",
                         url(platform.url("/")));
    ASSERT_TRUE(finishes(1));
    const size_t link = itemIndex(*view, "go");
    EXPECT_TRUE(view->accessibleItems()[link].interactive);

    // The policy is set after the first page has finished, and refuses tapped links only.
    delegate->policy = [](const WKNavigationAction& action) {
        return action.navigationType == WKNavigationType::linkActivated ? WKNavigationActionPolicy::cancel
                                                                        : WKNavigationActionPolicy::allow;
    };
    ASSERT_TRUE(view->activateItem(link));
    // A cancelled navigation never finishes, so the test waits for the delegate to be asked a
    // second time: once for the page, once for the tap.
    ASSERT_TRUE(mainQueue.runUntil([&] { return delegate->actions.size() == 2; }, kDeadline));
    // Whatever is still queued is run before checking that nothing happened; otherwise a request
    // or a finish that came late would go unnoticed.
    mainQueue.runUntilIdle();
    EXPECT_EQ(delegate->actions[1].navigationType, WKNavigationType::linkActivated);
    EXPECT_EQ(delegate->actions[1].request.url, url(platform.url("/v1/companies/suggest?query=ab")));
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(delegate->finished, 1);
    // The address changes only with a page that is really loaded, so after the refusal it is still
    // the base address.
    EXPECT_EQ(view->url(), url(platform.url("/")));
    EXPECT_TRUE(platform.server().requests("/v1/companies/suggest").empty());

    // Allowed, the same tap loads the page.
    delegate->policy = nullptr;
    // The index found earlier is still right because the cancelled tap left the page in place.
    ASSERT_TRUE(view->activateItem(link));
    ASSERT_TRUE(finishes(2));
    EXPECT_EQ(platform.server().requests("/v1/companies/suggest").size(), 1u);
    EXPECT_EQ(view->url(), url(platform.url("/v1/companies/suggest?query=ab")));
}

TEST_F(WebViewTest, FormIsPostedAndEachRedirectHopIsOfferedToTheDelegate) {
    auto view = makeView();
    view->load(URLRequest(url(authorizePage(platform.url("/landing")))));
    ASSERT_TRUE(finishes(1));

    // A wrong password shows the page again with its error.
    ASSERT_TRUE(view->typeIntoItem(itemIndex(*view, "email"), testsupport::kDemoEmail));
    ASSERT_TRUE(view->typeIntoItem(itemIndex(*view, "password"), "wrong"));
    // The five bullets stand for the five letters of "wrong", so the item gives away the length of
    // the password but not its text.
    EXPECT_EQ(view->accessibleItems()[itemIndex(*view, "password")].value, "•••••") << "never shown in clear";
    ASSERT_TRUE(view->activateItem(itemIndex(*view, "submit")));
    // The page with the error is a normal finished load, the second of this test, and not a
    // failure.
    ASSERT_TRUE(finishes(2));
    // The item is looked up by its id in the new page; indexes from the page before are not
    // reused, since the error may have shifted them.
    EXPECT_EQ(view->accessibleItems()[itemIndex(*view, "error")].text, "Wrong e-mail or password.");

    // Only the landing page is refused, so the form itself still goes out and the server's
    // redirect is the first thing to be stopped.
    delegate->policy = [](const WKNavigationAction& action) {
        return action.request.url->path() == "/landing" ? WKNavigationActionPolicy::cancel : WKNavigationActionPolicy::allow;
    };
    // Only the password is typed again. The posted body is still expected to hold the e-mail, so
    // the page with the error has to come back with it filled in.
    ASSERT_TRUE(view->typeIntoItem(itemIndex(*view, "password"), testsupport::kDemoPassword));
    ASSERT_TRUE(view->activateItem(itemIndex(*view, "submit")));
    // The four actions are the first page, the wrong sign-in, the right sign-in and its redirect.
    // The last two are at indexes 2 and 3 below.
    ASSERT_TRUE(mainQueue.runUntil([&] { return delegate->actions.size() == 4; }, kDeadline));
    mainQueue.runUntilIdle();

    const auto& post = delegate->actions[2];
    EXPECT_EQ(post.navigationType, WKNavigationType::formSubmitted);
    EXPECT_EQ(post.request.httpMethod, "POST");
    EXPECT_EQ(post.request.allHTTPHeaderFields.value("Content-Type"), "application/x-www-form-urlencoded");
    const auto& hop = delegate->actions[3];
    EXPECT_EQ(hop.navigationType, WKNavigationType::other);
    // The redirect that answers the POST is followed with a GET, and it is offered as other, not
    // as a second form submission.
    EXPECT_EQ(hop.request.httpMethod, "GET");
    EXPECT_EQ(hop.request.url->path(), "/landing");
    bool stateCarried = false;
    // The state may be anywhere among the query's items, so each one is looked at.
    for (const auto& item : hop.request.url->queryItems()) stateCarried |= item.name == "state" && item.value == "S-42";
    EXPECT_TRUE(stateCarried) << hop.request.url->absoluteString();

    const auto posts = platform.server().requests("/oauth2/v1/authorize");
    // One GET for the page and two POSTs for the sign-ins; the list runs in the order of arrival,
    // so the successful one is last.
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[2].method, "POST");
    // The @ is written as %40, as form encoding requires.
    EXPECT_NE(posts[2].body.find("email=demo%40kestrova.test"), std::string::npos) << posts[2].body;
    EXPECT_NE(posts[2].body.find("state=S-42"), std::string::npos) << "hidden fields are sent";
    EXPECT_TRUE(platform.server().requests("/landing").empty()) << "the cancelled hop is never requested";
    // The two finished loads are the first page and the one with the error; the sign-in that ends
    // in a cancelled redirect adds none.
    EXPECT_EQ(delegate->finished, 2);
}

TEST_F(WebViewTest, GetFormSendsItsFieldsInTheQuery) {
    auto view = makeView();
    // The form names no method, so it is sent as a GET. Its action has a query and a fragment of
    // its own to show what becomes of them, and its fields cover text, a checkbox, a select and a
    // hidden one.
    view->loadHTMLString(R"(<form action="/v1/companies/suggest?old=1#top">
        <input name="query" id="q" placeholder="Company"><input type="checkbox" name="remote" id="remote">
        <select name="size" id="size"><option>small</option><option value="l">large</option></select>
        <input type="hidden" name="page" value="1"><button id="go">Search</button></form>)",
                         url(platform.url("/jobs/")));
    ASSERT_TRUE(finishes(1));
    ASSERT_TRUE(view->typeIntoItem(itemIndex(*view, "q"), "Acme & Co"));
    ASSERT_TRUE(view->activateItem(itemIndex(*view, "remote")));
    // Tapping a checkbox ticks it. The item's value reads "checked", but what the form sends is
    // "on", the HTML default for a box without a value.
    EXPECT_EQ(view->accessibleItems()[itemIndex(*view, "remote")].value, "checked");
    EXPECT_FALSE(view->typeIntoItem(itemIndex(*view, "size"), "huge")) << "not one of its options";
    // An option is chosen by the text it shows, "large", while the form sends its value attribute,
    // "l".
    ASSERT_TRUE(view->typeIntoItem(itemIndex(*view, "size"), "large"));
    EXPECT_EQ(view->accessibleItems()[itemIndex(*view, "size")].value, "large");
    EXPECT_FALSE(view->activateItem(itemIndex(*view, "q"))) << "a field does nothing when tapped";

    // The button has no type, which in HTML makes it a submit button. It has no name either, so it
    // adds nothing to the query.
    ASSERT_TRUE(view->activateItem(itemIndex(*view, "go")));
    ASSERT_TRUE(finishes(2));
    EXPECT_EQ(delegate->actions.back().navigationType, WKNavigationType::formSubmitted);
    const auto seen = platform.server().requests("/v1/companies/suggest");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    // The whole map is compared: a field missing, sent twice or added would fail, and so would
    // old=1 from the action. The text with the ampersand has to come back as one value, which it
    // does only if it was encoded on the way.
    const std::multimap<std::string, std::string> expected{
        {"query", "Acme & Co"}, {"remote", "on"}, {"size", "l"}, {"page", "1"}};
    EXPECT_EQ(seen[0].query, expected) << "the action's own query is replaced";
}

TEST_F(WebViewTest, FailuresReachTheDelegate) {
    auto view = makeView();
    struct Case {
        std::string url;
        int code;
    };
    // One address has a scheme the web view does not load, the other a local port where the
    // connection is refused. They must arrive as different codes in the same error domain.
    const Case cases[] = {
        {"kestrova://connect_signin?code=1", URLErrorCode::unsupportedURL},
        {"http://127.0.0.1:1/closed", URLErrorCode::cannotConnectToHost},
    };
    for (const auto& c : cases) {
        // The wait below ends at the first failure in the list, so one left from the case before
        // would end it at once.
        delegate->failures.clear();
        view->load(URLRequest(url(c.url)));
        ASSERT_TRUE(mainQueue.runUntil([&] { return !delegate->failures.empty(); }, kDeadline)) << c.url;
        EXPECT_EQ(delegate->failures[0].domain(), NSURLErrorDomain);
        EXPECT_EQ(delegate->failures[0].code(), c.code) << c.url;
    }
    // A failed load is reported as a failure only and never also as finished.
    EXPECT_EQ(delegate->finished, 0);

    // A load replaced before it ends fails as cancelled; the new one finishes.
    delegate->failures.clear();
    view->load(URLRequest(url(platform.url("/v1/companies/suggest?query=a"))));
    // The queue is not run between the two loads, so the first is still under way when this one
    // replaces it.
    view->loadHTMLString("<p>second</p>", std::nullopt);
    ASSERT_TRUE(finishes(1));
    // Running what is left makes sure that the cancelled load is reported just once and brings no
    // late result of its own.
    mainQueue.runUntilIdle();
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0].code(), URLErrorCode::cancelled);
    EXPECT_TRUE(webtest::hasItemText(*view, "second"));
    // HTML loaded without a base address is shown as about:blank.
    EXPECT_EQ(view->url(), url("about:blank"));
}

TEST_F(WebViewTest, LocalFileLoadsWithoutNetworkAndReadsOnlyWhatWasGranted) {
    const auto folder = platform.home() / "docs";
    std::filesystem::create_directories(folder);
    // The two links up lead to the same file, one with its dots percent-encoded. A check made on
    // the address before decoding would miss the first of them.
    std::ofstream(folder / "preview.html") << R"(<h1>Resume</h1><a id="next" href="other.html">next</a>
        <a id="up" href="%2e%2e/outside.html">up</a><a id="up2" href="../outside.html">up</a>)";
    std::ofstream(folder / "other.html") << "<p>other</p>";
    // This file really exists, so a refusal below cannot be mistaken for a file that is not found.
    std::ofstream(platform.home() / "outside.html") << "<p>outside</p>";
    const auto file = foundation::URL::fileURLWithPath((folder / "preview.html").string());
    // Each call opens the same page in a new view and varies only what it may read. The failures
    // are cleared first, because the delegate is shared between the views.
    const auto openFile = [&](const foundation::URL& access) {
        delegate->failures.clear();
        auto view = makeView();
        view->loadFileURL(file, access);
        EXPECT_TRUE(mainQueue.runUntil([&] { return !view->isLoading(); }, kDeadline));
        EXPECT_TRUE(webtest::hasItemText(*view, "Resume"));
        return view;
    };
    // Taps a link and waits for its outcome: the code of the first failure, or 0 if the page
    // finished. It has to work whichever of the two comes, so it waits for either.
    const auto follow = [&](WKWebView& view, const std::string& link) {
        delegate->failures.clear();
        // The count of finished loads runs on through the test, so it is noted before the tap and
        // only a higher one means that this link's page has loaded.
        const int finished = delegate->finished;
        EXPECT_TRUE(view.activateItem(itemIndex(view, link)));
        EXPECT_TRUE(mainQueue.runUntil([&] { return !delegate->failures.empty() || delegate->finished > finished; },
                                       kDeadline));
        return delegate->failures.empty() ? 0 : static_cast<int>(delegate->failures[0].code());
    };

    // Access to the file itself: its siblings stay closed.
    auto view = openFile(file);
    EXPECT_EQ(follow(*view, "next"), URLErrorCode::noPermissionsToReadFile);
    // After the refusal the view still shows the page it was on.
    EXPECT_TRUE(webtest::hasItemText(*view, "Resume"));

    // Access to its folder: siblings open, the folder above does not, however it is spelled.
    const auto folderURL = foundation::URL::fileURLWithPath(folder.string(), true);
    // A new view is opened for each link, so both start from the same page with access to the same
    // folder.
    for (const char* link : {"up", "up2"}) {
        view = openFile(folderURL);
        EXPECT_EQ(follow(*view, link), URLErrorCode::noPermissionsToReadFile) << link;
    }
    view = openFile(folderURL);
    // The very link that was refused with access to the file alone opens here, so it is the access
    // granted that decides.
    EXPECT_EQ(follow(*view, "next"), 0);
    EXPECT_TRUE(webtest::hasItemText(*view, "other"));
    EXPECT_TRUE(platform.server().requests().empty()) << "nothing went over the network";
}

TEST_F(WebViewTest, APDFShowsItsNameTypeAndSizeThenTheTextOfItsPages) {
    struct Case {
        const char* fixture;
        const char* size;  // of 4 701 and 5 688 bytes
        std::vector<std::string> pageText;
    };
    // Sizes are cut, not rounded: 4,701 / 1,024 is 4.59 and reads as 4 KiB, 5,688 / 1,024 is 5.55
    // and reads as 5 KiB. The locked file has no text lines but still shows its name, type and
    // size.
    const std::vector<Case> cases{
        {"composite.pdf", "4 KiB", {"Hélène Dupré-Łukasiewicz", "Ingénieure d'études à Besançon, Ærø"}},
        {"locked.pdf", "5 KiB", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        // The copy gets a name of its own, so the name in the first line has to come from the file
        // that was opened.
        const auto file = platform.home() / (std::string("CV-") + c.fixture);
        std::filesystem::copy_file(std::filesystem::path(KESTROVA_TEST_DATA_DIR) / "pdf" / c.fixture, file);
        const auto fileURL = foundation::URL::fileURLWithPath(file.string());
        auto view = makeView();
        view->loadFileURL(fileURL, fileURL);
        ASSERT_TRUE(mainQueue.runUntil([&] { return !view->isLoading(); }, kDeadline));
        std::vector<std::string> shown;
        for (const auto& item : view->accessibleItems()) shown.push_back(item.text);
        std::vector<std::string> expected{file.filename().string() + " (application/pdf, " + c.size + ")"};
        expected.insert(expected.end(), c.pageText.begin(), c.pageText.end());
        // The whole list is compared, in order: the line about the file comes first, the text
        // after it, and nothing else may be shown, such as a message for the locked file.
        EXPECT_EQ(shown, expected);
    }
}

// A document the view cannot lay out reads with its size as the system's locale writes it: the
// unit's name in the form its count takes, the locale's separators, binary units from 1024 bytes,
// their figures cut so that a size never reads as more than it is.
TEST_F(WebViewTest, ADocumentsSizeReadsAsTheSystemsLocaleWritesIt) {
    struct Case {
        const char* language;
        const char* file;
        std::size_t bytes;
        const char* line;
    };
    // Polish has three forms here: 1 bajt, 22 bajty, 14 bajtów. MiB sizes take one decimal, cut:
    // 1,500,000 / 1,048,576 is 1.43 and reads as 1.4, 12,345,678 gives 11.77 and reads as 11.7.
    // KiB sizes take none, so 245,300 / 1,024, or 239.55, reads as 239. A whole figure drops its
    // decimal, as in 1 MiB.
    const Case cases[] = {
        {"de-DE", "Anais Colin CV.pdf", 14, "Anais Colin CV.pdf (application/pdf, 14 Byte)"},
        {"de-DE", "Foto.png", 1'500'000, "Foto.png (image/png, 1,4 MiB)"},
        {"pl-PL", "Anais Colin CV.pdf", 14, "Anais Colin CV.pdf (application/pdf, 14 bajtów)"},
        {"pl-PL", "CV.pdf", 22, "CV.pdf (application/pdf, 22 bajty)"},
        {"pl-PL", "CV.pdf", 1, "CV.pdf (application/pdf, 1 bajt)"},
        {"pl-PL", "Zdjęcie.png", 245'300, "Zdjęcie.png (image/png, 239 KiB)"},
        {"pl-PL", "Zdjęcie.png", 12'345'678, "Zdjęcie.png (image/png, 11,7 MiB)"},
        {"fi-FI", "Kuva.png", 1'500'000, "Kuva.png (image/png, 1,4 MiB)"},
        {"en", "CV.pdf", 1, "CV.pdf (application/pdf, 1 byte)"},
        {"en", "Photo.png", 999'960, "Photo.png (image/png, 976 KiB)"},
        // Either side of 1.5 MiB, and of a unit's step, the figure never rounds up to the next.
        {"en", "CV.pdf", 1'572'863, "CV.pdf (application/pdf, 1.4 MiB)"},
        {"en", "CV.pdf", 1'572'864, "CV.pdf (application/pdf, 1.5 MiB)"},
        {"fr-FR", "CV.pdf", 1'572'863, "CV.pdf (application/pdf, 1,4 Mio)"},
        {"en", "CV.pdf", 1023, "CV.pdf (application/pdf, 1,023 bytes)"},
        {"en", "CV.pdf", 1024, "CV.pdf (application/pdf, 1 KiB)"},
        {"en", "CV.pdf", 1'048'575, "CV.pdf (application/pdf, 1,023 KiB)"},
        {"en", "CV.pdf", 1'048'576, "CV.pdf (application/pdf, 1 MiB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.file + " " + std::to_string(c.bytes));
        const auto file = platform.home() / c.file;
        std::filesystem::remove(file);
        { std::ofstream(file, std::ios::binary) << std::string(c.bytes, 'x'); }
        // The file holds nothing but the letter x, so the type in the expected line can come only
        // from its name.
        foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{c.language});
        const auto fileURL = foundation::URL::fileURLWithPath(file.string());
        auto view = makeView();
        view->loadFileURL(fileURL, fileURL);
        // The result is kept instead of asserted here, because a failed ASSERT would return with
        // the language still overridden for the tests that follow.
        const bool loaded = mainQueue.runUntil([&] { return !view->isLoading(); }, kDeadline);
        foundation::Locale::setPreferredLanguagesOverride(std::nullopt);
        ASSERT_TRUE(loaded);
        // The items are read after the language is set back, so the line must have been written in
        // the case's language while the document loaded.
        const auto items = view->accessibleItems();
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front().text, c.line);
    }
}

TEST_F(WebViewTest, InAppBrowserShowsItsPageAndDoneStillClosesIt) {
    installInAppBrowser();
    // Counts the calls, so that closing the browser can be shown to tell its delegate exactly
    // once.
    struct Finish : ui::SFSafariViewControllerDelegate {
        int count = 0;
        void safariViewControllerDidFinish(ui::SFSafariViewController&) override { ++count; }
    };
    auto finish = std::make_shared<Finish>();
    auto window = ui::UIWindow::make();
    auto root = std::make_shared<ui::UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();

    const auto page = url(authorizePage(platform.url("/landing")));
    auto browser = std::make_shared<ui::SFSafariViewController>(page);
    browser->delegate = finish;
    root->present(browser, true);
    // The cast gives null if the browser has no content view or one of another type, and the next
    // line stops the test before it is used.
    auto webView = std::dynamic_pointer_cast<WKWebView>(browser->contentView());
    ASSERT_TRUE(webView);
    EXPECT_EQ(browser->view()->subviews().at(0), webView);
    // This web view was made by the browser and not by makeView, so the test's delegate is not
    // attached and the loading state is watched instead.
    ASSERT_TRUE(mainQueue.runUntil([&] { return !webView->isLoading(); }, kDeadline));
    EXPECT_TRUE(webtest::hasItemText(*webView, "Sign in"));
    // Showing the browser loads its page once; a second request would mean that the page had been
    // loaded again.
    EXPECT_EQ(platform.server().requests("/oauth2/v1/authorize").size(), 1u);

    browser->finish();
    EXPECT_EQ(window->topViewController(), root);
    EXPECT_EQ(finish->count, 1);
    // The factory is static and would otherwise still be in place for the tests that run after
    // this one.
    ui::SFSafariViewController::setContentViewFactory(nullptr);
}

// The one script screens run: the content height of the page at the view's width.
TEST(WebViewScript, HeightFollowsTheTextAndTheWidth) {
    testsupport::TempHome home;  // the web views' cookie store, away from the user's
    dispatch::VirtualMainQueue mainQueue;
    const std::string longText = "<p>" + std::string(2000, 'a') + "</p>";
    // Loads the HTML in a new view of the given width and returns the height its script reports,
    // or -1 if no number came back, which no expected height equals.
    auto measure = [&](const std::string& html, double width) {
        auto view = WKWebView::make({{0, 0}, {width, 600}});
        view->loadHTMLString(html, std::nullopt);
        // The page comes from a string, so running the queue until it is idle is enough to load it
        // and no deadline is needed.
        mainQueue.runUntilIdle();
        std::optional<double> height;
        // The spaces and the semicolon around the expression are part of the check: the script has
        // to be recognised with them.
        view->evaluateJavaScript(" document.documentElement.scrollHeight; ", [&](std::any value, auto error) {
            EXPECT_FALSE(error);
            // The pointer form of any_cast gives null for another type instead of throwing, so a
            // result that is not a double leaves the height empty.
            if (auto* h = std::any_cast<double>(&value)) height = *h;
        });
        EXPECT_FALSE(height) << "the result arrives on the main queue, not during the call";
        mainQueue.runUntilIdle();
        return height.value_or(-1);
    };
    const double longNarrow = measure(longText, 390);
    const double longWide = measure(longText, 800);
    const double shortNarrow = measure("<p>Hello</p>", 390);
    // A short paragraph is exactly one line high, so the page adds no margin around its text.
    EXPECT_DOUBLE_EQ(shortNarrow, kLineHeight);
    // 41 full lines hold 1,968 characters and the remaining 32 need one more, which makes 42.
    EXPECT_DOUBLE_EQ(longNarrow, 42 * kLineHeight);  // 2000 characters, 48 a line
    EXPECT_DOUBLE_EQ(longWide, 20 * kLineHeight);    // 100 a line
    EXPECT_LT(longWide, longNarrow);

    // A script other than the measuring one is answered with an error and no value. No page is
    // loaded for this.
    auto view = WKWebView::make();
    std::optional<foundation::NSError> failure;
    view->evaluateJavaScript("document.body.remove()", [&](std::any value, std::optional<foundation::NSError> error) {
        EXPECT_FALSE(value.has_value());
        failure = error;
    });
    // Like a result, the error comes through the main queue, so the queue has to run before it is
    // looked at.
    mainQueue.runUntilIdle();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain(), WKErrorDomain);
    EXPECT_EQ(failure->code(), WKErrorCode::javaScriptExceptionOccurred);
}

}  // namespace
