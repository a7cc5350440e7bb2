// The web authentication session against the local platform server's sign-in pages: a person
// fills the page, the session ends at the callback URL; cancelling and a missing or invalid
// presentation context end it with the platform's codes.
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/authservices/ASWebAuthenticationSession.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/UINavigationController.h"
#include "platform/webkit/WKWebView.h"
#include "tests/platform/webkit/WebViewTestSupport.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/VirtualMainQueue.h"

using namespace authservices;
using webtest::itemIndex;
using Code = ASWebAuthenticationSessionError::Code;

namespace {

// The limit given to the runUntil waits in these tests. A condition still unmet by then makes the
// wait return false, which fails the check around it.
constexpr double kDeadline = 60;
constexpr const char* kClientId = "5f0c2d1e-8a3b-4c7d-9e2f-1a6b3c8d4e70";  // staging client of the seed
// Sent in the authorise URL and expected back unchanged in the callback, which ties an answer to
// the request that asked for it.
constexpr const char* kState = "7D44A1B2-5E3C-4F6A-8B9D-0C1E2F3A4B5C";

// Answers whichever session asks with the one anchor it was built with, so a test picks the window
// by picking the provider.
class WindowProvider : public ASWebAuthenticationPresentationContextProviding {
public:
    explicit WindowProvider(ASPresentationAnchor window) : window_(std::move(window)) {}
    ASPresentationAnchor presentationAnchor(ASWebAuthenticationSession&) override { return window_; }

private:
    ASPresentationAnchor window_;
};

// What one call of the completion delivered. A sign-in that succeeds brings a URL and no error,
// and a cancelled one brings an error and no URL.
struct Outcome {
    std::optional<foundation::URL> url;
    std::optional<ASWebAuthenticationSessionError> error;
};

// Puts a window with a root controller on screen and collects the outcomes of the sessions shown
// over it. A test makes a session, starts it, acts on its page as a person would and then runs the
// main queue until the completion has been called. Loading and completion both need that queue to
// run, so nothing arrives between two waits.
class WebAuthenticationSessionTest : public testsupport::PlatformServerTest {
protected:
    dispatch::VirtualMainQueue mainQueue;
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UIViewController> root = std::make_shared<ui::UIViewController>();
    // Built from `window`, so it has to stay below that member: members are initialised in the
    // order of their declaration.
    std::shared_ptr<WindowProvider> provider = std::make_shared<WindowProvider>(window);
    std::vector<Outcome> outcomes;

    // The window needs a root before a session starts. The page is then presented over it, and
    // finding `root` on top again shows that the page has gone.
    WebAuthenticationSessionTest() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    // The authorise URL as the sign-in screen builds it, on the connect root or its "/sso" page.
    foundation::URL authorizeURL(const std::string& page, const std::string& domain = "univ-lyon.test") const {
        // The pieces are joined as they stand, so values with special characters must already be
        // escaped, as %20 and %40 are here. The result is dereferenced at once, so the text has to
        // parse as a URL.
        return *foundation::URL::fromString(platform.url(page) + "?client_id=" + kClientId +
                                            "&scope=openid%20profile%20email&response_type=code&state=" + kState +
                                            "&ui_local=fr_FR&redirect_uri=kestrova://connect_signin&login_hint=" +
                                            "demo%40kestrova.test&organization_domain=" + domain + "&access_type=offline");
    }

    // The completion appends to `outcomes` instead of overwriting it, so a second call would show
    // up in the count. It captures the fixture, which must therefore outlive the session.
    std::shared_ptr<ASWebAuthenticationSession> makeSession(foundation::URL url) {
        auto session = ASWebAuthenticationSession::make(std::move(url), "kestrova", [this](auto callback, auto error) {
            EXPECT_TRUE(dispatch::DispatchQueue::isMain());
            outcomes.push_back({callback, error});
        });
        // The provider is read at this moment. A test that wants another one replaces the member
        // before calling makeSession, or changes the session's own property before start.
        session->presentationContextProvider = provider;
        return session;
    }

    // Starts the session and waits for its page to be ready for the person.
    std::shared_ptr<webkit::WKWebView> startAndShow(ASWebAuthenticationSession& session) {
        // The web view is asked for after start. A missing view is recorded and returned as null,
        // because a fatal check is not possible here, and callers test the result with
        // ASSERT_TRUE.
        EXPECT_TRUE(session.start());
        auto view = session.webView();
        EXPECT_TRUE(view);
        if (!view) return nullptr;
        EXPECT_EQ(window->topViewController(), session.presentedController()) << "shown over the window's top";
        // The page loads while the main queue runs, so its items are looked up only after this
        // wait.
        EXPECT_TRUE(mainQueue.runUntil([&] { return !view->isLoading(); }, kDeadline));
        return view;
    }

    // Returns true at once when an outcome is already there, so a loop over several sessions must
    // clear `outcomes` before each round.
    bool completes() {
        return mainQueue.runUntil([&] { return !outcomes.empty(); }, kDeadline);
    }

    // What the page's failure label reads, empty while it is hidden.
    static std::string failureText(ASWebAuthenticationSession& session) {
        // Looks through the direct subviews of the page and takes the first label that is not
        // hidden. An empty result means that there is no visible label or that its text is empty,
        // so callers wait for a text that is not empty.
        auto page = session.presentedController()->topViewController();
        for (const auto& view : page->view()->subviews()) {
            auto label = std::dynamic_pointer_cast<ui::UILabel>(view);
            if (label && !label->isHidden) return label->text;
        }
        return {};
    }

    std::string queryValue(const foundation::URL& url, const std::string& name) {
        for (const auto& item : url.queryItems()) {
            if (item.name == name) return item.value.value_or("");
        }
        return "<none>";
    }
};

TEST_F(WebAuthenticationSessionTest, PasswordPageSignInCompletesWithTheCallbackCarryingTheState) {
    auto session = makeSession(authorizeURL("/"));
    session->prefersEphemeralWebBrowserSession = true;
    auto view = startAndShow(*session);
    ASSERT_TRUE(view);
    // The address was never typed: it comes from login_hint, whose %40 the server side has turned
    // back into "@".
    EXPECT_EQ(view->accessibleItems()[itemIndex(*view, "email")].value, testsupport::kDemoEmail) << "login hint";

    // What a person does: types the password into the field and taps the button.
    ASSERT_TRUE(view->typeIntoItem(itemIndex(*view, "password"), testsupport::kDemoPassword));
    ASSERT_TRUE(view->activateItem(itemIndex(*view, "submit")));
    ASSERT_TRUE(completes());

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].error);
    ASSERT_TRUE(outcomes[0].url);
    const auto& callback = *outcomes[0].url;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means
    // "starts with".
    EXPECT_EQ(callback.absoluteString().rfind("kestrova://connect_signin?code=", 0), 0u) << callback.absoluteString();
    EXPECT_EQ(queryValue(callback, "state"), kState);
    EXPECT_FALSE(queryValue(callback, "code").empty());
    // The page is gone, and nothing of the session lingers on the window.
    EXPECT_EQ(window->topViewController(), root);
    EXPECT_FALSE(session->webView());
    EXPECT_FALSE(session->start()) << "a session runs once";

    const auto posted = platform.server().requests("/");
    // The first request fetched the page and the second sent the form, which is why the password
    // is looked for at index 1.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].method, "POST");
    EXPECT_NE(posted[1].body.find("password=Demo-Student-2024"), std::string::npos);
}

TEST_F(WebAuthenticationSessionTest, SingleSignOnPageOnlyAsksForTheAccount) {
    auto session = makeSession(authorizeURL("/sso"));
    auto view = startAndShow(*session);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->accessibleItems().front().text, "Se connecter avec Université de Lyon") << "the link names fr_FR";
    EXPECT_EQ(view->accessibleItems().front().kind, "heading");
    // itemIndex throws for an item that is not there, so the exception shows that this page has no
    // password field.
    EXPECT_THROW(itemIndex(*view, "password"), std::runtime_error);
    // The form can be sent straight away, since the page has nothing to fill in.
    ASSERT_TRUE(view->activateItem(itemIndex(*view, "submit")));
    ASSERT_TRUE(completes());
    ASSERT_TRUE(outcomes[0].url);
    EXPECT_EQ(outcomes[0].url->host(), "connect_signin");
    EXPECT_EQ(queryValue(*outcomes[0].url, "state"), kState);
}

TEST_F(WebAuthenticationSessionTest, PersonCancellingEndsWithCanceledLogin) {
    // The Cancel button and swiping the sheet away both end it with code 1.
    const std::vector<std::function<void(ASWebAuthenticationSession&)>> cancels{
        [](ASWebAuthenticationSession& s) { s.presentedController()->topViewController()->navigationItem().leftBarButtonItem()->action(); },
        [](ASWebAuthenticationSession& s) { EXPECT_TRUE(s.presentedController()->userSwipeToDismiss()); },
    };
    for (size_t i = 0; i < cancels.size(); ++i) {
        // Without this, completes() would be satisfied by the outcome of the round before.
        outcomes.clear();
        auto session = makeSession(authorizeURL("/"));
        ASSERT_TRUE(startAndShow(*session));
        EXPECT_EQ(session->presentedController()->topViewController()->navigationItem().leftBarButtonItem()->title, "Cancel");
        cancels[i](*session);
        ASSERT_TRUE(completes()) << i;
        ASSERT_EQ(outcomes.size(), 1u) << i;
        EXPECT_FALSE(outcomes[0].url);
        ASSERT_TRUE(outcomes[0].error) << i;
        EXPECT_EQ(outcomes[0].error->kind(), Code::canceledLogin);
        EXPECT_EQ(outcomes[0].error->domain(), ASWebAuthenticationSessionErrorDomain);
        EXPECT_EQ(window->topViewController(), root) << i;
        // The session has already ended, so this call must add nothing. Draining the queue first
        // gives a late second completion the chance to appear before the count is checked.
        session->cancel();
        mainQueue.runUntilIdle();
        EXPECT_EQ(outcomes.size(), 1u) << "one outcome only";
    }
}

TEST_F(WebAuthenticationSessionTest, RedirectToAnotherSchemeGoesToTheSystemAndOwnerCancelIsSilent) {
    // The callback scheme is the redirect's host, not its scheme: the redirect is then the app's
    // own URL, which the system opens (the app's router takes it) while the page stays.
    std::vector<foundation::URL> opened;
    foundation::URLOpener::shared().setAppURLHandler([&](const foundation::URL& u) { opened.push_back(u); });
    // Made by hand because makeSession fixes the callback scheme to "kestrova", which would match
    // the redirect and end the session.
    auto session = ASWebAuthenticationSession::make(authorizeURL("/"), "connect_signin", [this](auto callback, auto error) {
        outcomes.push_back({callback, error});
    });
    session->presentationContextProvider = provider;
    auto view = startAndShow(*session);
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->typeIntoItem(itemIndex(*view, "password"), testsupport::kDemoPassword));
    ASSERT_TRUE(view->activateItem(itemIndex(*view, "submit")));
    // The wait is for the opened URL and not for an outcome, since the session does not take this
    // redirect as its callback.
    ASSERT_TRUE(mainQueue.runUntil([&] { return !opened.empty(); }, kDeadline));
    foundation::URLOpener::shared().setAppURLHandler(nullptr);
    EXPECT_EQ(opened[0].absoluteString().rfind("kestrova://connect_signin?code=", 0), 0u);
    EXPECT_EQ(queryValue(opened[0], "state"), kState);
    // The redirect has left the app's page where it was: the session is still presented and waits
    // for its owner.
    EXPECT_EQ(window->topViewController(), session->presentedController());

    // The owner, told by the router, cancels: the page goes, the completion stays silent.
    session->cancel();
    // Draining the queue lets the page go and would also deliver a completion, so the empty list
    // below shows that there was none.
    mainQueue.runUntilIdle();
    EXPECT_EQ(window->topViewController(), root);
    EXPECT_TRUE(outcomes.empty());
}

// Covers a provider that is absent and a provider that has no window to give. In both cases start
// returns false and the reason follows through the completion.
TEST_F(WebAuthenticationSessionTest, MissingOrInvalidPresentationContextFailsToStart) {
    struct NoWindow : ASWebAuthenticationPresentationContextProviding {
        ASPresentationAnchor presentationAnchor(ASWebAuthenticationSession&) override { return nullptr; }
    };
    auto noWindow = std::make_shared<NoWindow>();
    struct Case {
        // Runs after makeSession has set the fixture's provider and before start, so each case
        // breaks a session that would otherwise be ready.
        std::function<void(ASWebAuthenticationSession&)> setUp;
        Code code;
    };
    const Case cases[] = {
        {[](ASWebAuthenticationSession& s) { s.presentationContextProvider.reset(); }, Code::presentationContextNotProvided},
        {[&](ASWebAuthenticationSession& s) { s.presentationContextProvider = noWindow; }, Code::presentationContextInvalid},
    };
    for (const auto& c : cases) {
        outcomes.clear();
        auto session = makeSession(authorizeURL("/"));
        c.setUp(*session);
        EXPECT_FALSE(session->start());
        // Checked before the queue runs again, so a completion called from inside start would be
        // caught here.
        EXPECT_TRUE(outcomes.empty()) << "reported on the main queue, after start returns";
        ASSERT_TRUE(completes());
        ASSERT_TRUE(outcomes[0].error);
        EXPECT_EQ(outcomes[0].error->kind(), c.code);
        EXPECT_EQ(outcomes[0].error->code(), static_cast<int>(c.code));
        EXPECT_EQ(window->topViewController(), root);
    }
    // Both sessions failed before their page was asked for, so the server has seen no request.
    EXPECT_TRUE(platform.server().requests("/").empty());

    // A page that is not on the web cannot start at all.
    auto session = makeSession(*foundation::URL::fromString("kestrova://connect_signin"));
    EXPECT_FALSE(session->start());
}

TEST_F(WebAuthenticationSessionTest, WindowWithoutControllerShowsThePageAsItsRoot) {
    auto empty = ui::UIWindow::make();
    // Replaced before makeSession, which copies the member into the session.
    provider = std::make_shared<WindowProvider>(empty);
    auto session = makeSession(authorizeURL("/"));
    ASSERT_TRUE(session->start());
    // There is no controller to present over, so the session's own controller becomes the root of
    // the window.
    EXPECT_EQ(empty->rootViewController(), session->presentedController());
    // The wait is written out here because startAndShow compares against the fixture's window, and
    // this page is in another one.
    ASSERT_TRUE(mainQueue.runUntil([&] { return !session->webView()->isLoading(); }, kDeadline));
    session->presentedController()->topViewController()->navigationItem().leftBarButtonItem()->action();
    ASSERT_TRUE(completes());
    EXPECT_EQ(outcomes[0].error->kind(), Code::canceledLogin);
    // Ending the session takes its controller away again and leaves the window without a root, as
    // it was before.
    EXPECT_FALSE(empty->rootViewController());
}

TEST_F(WebAuthenticationSessionTest, EphemeralSessionKeepsItsCookiesToItself) {
    const auto page = authorizeURL("/");
    // Placed in the shared store before either session starts. A session that uses that store
    // sends the cookie, and one with a private store has nothing to send.
    webkit::WKWebsiteDataStore::defaultDataStore()->httpCookieStore().setCookie(
        webtest::loopbackCookie("browser", "b-1"));
    // The order matters below: the ordinary session makes request 0 and the ephemeral one request
    // 1.
    for (bool ephemeral : {false, true}) {
        outcomes.clear();
        auto session = makeSession(page);
        session->prefersEphemeralWebBrowserSession = ephemeral;
        ASSERT_TRUE(startAndShow(*session));
        // An owner's cancel ends the session without an outcome, so the loop drains the queue
        // where other tests wait for a completion.
        session->cancel();
        mainQueue.runUntilIdle();
    }
    const auto seen = platform.server().requests("/");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].header("Cookie"), "browser=b-1");
    EXPECT_FALSE(seen[1].header("Cookie"));
    // The private store left nothing behind.
    for (const auto& entry : std::filesystem::directory_iterator(platform.home() / "WebKit")) {
        // The search looks at position 0 only, so npos means that the name does not begin with
        // "Private-". The same text further along would not matter.
        EXPECT_EQ(entry.path().filename().string().rfind("Private-", 0), std::string::npos) << entry.path();
    }
}

// The person's languages for one case.
struct Language {
    explicit Language(const char* tag) {
        foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{tag});
    }
    // Clears the override instead of restoring an earlier one, so two of these must not be nested.
    ~Language() { foundation::Locale::setPreferredLanguagesOverride(std::nullopt); }
};

TEST_F(WebAuthenticationSessionTest, PageThatCannotBeOpenedSaysWhyInThePersonsLanguage) {
    // Port 1 of loopback refuses; plain http to any other host is stopped before anything is sent.
    const std::string refused = "http://127.0.0.1:1/connect";
    const std::string insecure = "http://sso.univ-lyon.test/connect";
    struct Case {
        const char* language;
        std::string url;
        std::string prefix;  // the whole text when `whole`
        bool whole;
    };
    const Case cases[] = {
        {"fr-FR", refused, "Impossible d'ouvrir la page : Impossible de se connecter au serveur.", true},
        {"fr-FR", insecure, "Impossible d'ouvrir la page : Une connexion sécurisée est requise.", true},
        {"de-DE", refused,
         "Die Seite konnte nicht geöffnet werden: Es konnte keine Verbindung zum Server hergestellt werden.", true},
        {"pl-PL", insecure, "Nie można otworzyć strony: Wymagane jest bezpieczne połączenie.", true},
        {"en-GB", insecure, "The page could not be opened: plain http is allowed only to loopback hosts: " + insecure,
         true},
        // The transport's own words, which name the port, follow in English.
        {"en-GB", refused, "The page could not be opened: ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.url);
        // Lives until the end of the round, so the language is set before the session starts and
        // stays set while the failure text is made.
        Language language(c.language);
        auto session = makeSession(*foundation::URL::fromString(c.url));
        // Starting succeeds although the page cannot be reached. The failure comes later, as text
        // on the page, and the session stays open until it is cancelled.
        ASSERT_TRUE(session->start());
        ASSERT_TRUE(mainQueue.runUntil([&] { return !failureText(*session).empty(); }, kDeadline));
        const std::string text = failureText(*session);
        if (c.whole) {
            EXPECT_EQ(text, c.prefix);
        } else {
            // The start of the text is fixed and the rest depends on the transport, so the check
            // asks for the prefix and for something after it.
            EXPECT_EQ(text.rfind(c.prefix, 0), 0u) << text;
            EXPECT_GT(text.size(), c.prefix.size()) << "the transport's message follows";
        }
        session->cancel();
        mainQueue.runUntilIdle();
    }
}

TEST_F(WebAuthenticationSessionTest, LinkNoAppOpensSaysSoInThePersonsLanguage) {
    for (const auto& [tag, expected] : {std::pair{"fr-FR", "Aucune app n'ouvre otherapp://open?x=1"},
                                        std::pair{"en-GB", "No app opens otherapp://open?x=1"}}) {
        SCOPED_TRACE(tag);
        Language language(tag);
        auto session = makeSession(authorizeURL("/"));
        auto view = startAndShow(*session);
        ASSERT_TRUE(view);
        // Replaces the sign-in page inside the running session, so the link is followed under the
        // session's own rules. Its scheme is neither the web's nor the callback's.
        view->loadHTMLString(R"(<a id="open" href="otherapp://open?x=1">Open</a>)", std::nullopt);
        ASSERT_TRUE(mainQueue.runUntil([&] { return !view->isLoading(); }, kDeadline));
        ASSERT_TRUE(view->activateItem(itemIndex(*view, "open")));
        // The refusal is written to the same label as a page that fails to load, and the session
        // goes on until the cancel below.
        ASSERT_TRUE(mainQueue.runUntil([&] { return !failureText(*session).empty(); }, kDeadline));
        EXPECT_EQ(failureText(*session), expected);
        session->cancel();
        mainQueue.runUntilIdle();
    }
}

}  // namespace
