/*
 * Runs the event details flow and its web pages against a window, a main queue and a local HTTP
 * server. The flow tests hand an action to the coordinator or open a page through it, let the
 * queued work run, and then read the stack depth, the presented controller, the opened addresses
 * and the notification count. Tabs and details make a depth of two, from which most depth checks
 * count. The page tests build the view models directly: analyse() takes an address and may change
 * the state, and navigationDidFinish() then reports an end state. The last tests settle which
 * addresses may receive the bearer token.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JobService/JobService.h"
#include "NavigationRouter/NavigationRouter.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "app/core/Coordinator.h"
#include "app/core/Presentation.h"
#include "platform/http/Cookie.h"
#include "platform/http/CookieStore.h"
#include "app/events/EventWebViewModel.h"
#include "app/events/EventsDetailsCoordinator.h"
#include "app/events/EventsSite.h"
#include "app/events/GlEventsWebViewModel.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"
#include "tests/app/events/EventsTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"

using kestrova::EventInteractionType;
using kestrova::EventsDetailsCoordinator;
using Scheme = EventInteractionType::ExternalUrlScheme;

namespace {

// Dereferences the parsed result unchecked, so the text must be a valid address.
foundation::URL pageURL(const std::string& text) { return *foundation::URL::fromString(text); }

// Stands in for the owner of the flow and counts how often it is told that the flow ended, so a
// test can tell once from twice.
struct FlowParent {
    int finished = 0;
    void eventsDetailsCoordinatorDidFinish(kestrova::Coordinator&) { ++finished; }
};

// Wraps an address in the navigation action that analyse() takes, so a test can play the site's
// navigation without a web view.
webkit::WKNavigationAction to(const std::string& address) { return {webkit::URLRequest(pageURL(address))}; }

// The constructor starts a details flow for one event, so each test begins with the tabs and
// details screens on the stack and nothing opened or notified. Its lambdas capture this, so they
// must not outlive the fixture.
class EventsFlowTest : public testsupport::AppEnvironmentTest {
protected:
    EventsFlowTest() {
        // Accepts every address and records it instead of opening it. When an address is missing
        // from opened, the flow itself turned it down, not canOpenURL.
        auto application = std::make_shared<kestrova::UIApplicationClient>();
        application->canOpenURL = [](const foundation::URL&) { return true; };
        application->openURL = [this](const foundation::URL& link) { opened.push_back(link.absoluteString()); };
        env().application = application;
        // Subscribed before the flow starts, so no post is missed. The returned handle is kept in
        // a member because the subscription lasts only as long as it does.
        notified = foundation::NotificationCenter::defaultCenter()
                       .publisher(std::string("kestrova.notifications.did.interact.event"))
                       .sink([this](const foundation::Notification&) { ++notifications; });
        // Gives the flow a screen to lie on, so that going back or popping to the root has
        // somewhere to land.
        nav->setViewControllers({lumaform::HostingScreenController::make(views::Text("tabs"))}, false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        auto record = eventstest::eventJson(1);
        record["description"] = "<p>About</p>";
        flow = EventsDetailsCoordinator::make(eventstest::event(record), nav);
        // The callback holds the parent weakly, so the flow doesn't keep it alive, and an end that
        // comes after the parent is gone is dropped. It is registered before start() so that no
        // end can be missed.
        kestrova::Coordinator::whenFlowEnds(*flow, [weak = std::weak_ptr<FlowParent>(parent)](kestrova::EventsDetailsCoordinator& ended) {
            if (auto p = weak.lock()) p->eventsDetailsCoordinatorDidFinish(ended);
        });
        flow->start();
        settle();
    }
    // Queued work can change the screens, so the queue is drained before the driver catches up
    // with them. Call it after each step that pushes, pops or answers, before reading the stack.
    void settle() {
        mainQueue.runUntilIdle();
        driver.settle();
    }
    // Takes warnings whatever their label, so one from elsewhere in the app would upset the count
    // in the test that uses it.
    std::vector<std::string> warnings() const {
        std::vector<std::string> found;
        for (const auto& entry : probe.logs->entries(logging::Level::warning)) found.push_back(entry.message);
        return found;
    }

    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    // Must stay below window: members are initialised in the order of their declaration, and the
    // driver is built from it.
    views::Driver driver{window};
    std::shared_ptr<FlowParent> parent = std::make_shared<FlowParent>();
    std::shared_ptr<EventsDetailsCoordinator> flow;
    std::vector<std::string> opened;
    int notifications = 0;
    // Declared last and so destroyed first, which ends the subscription before the counter its
    // sink writes to goes away.
    reactive::AnyCancellable notified;
};

}  // namespace

TEST_F(EventsFlowTest, EachActionLeadsToItsPageBrowserOrTheSystem) {
    ASSERT_EQ(nav->viewControllers().size(), 2u) << "the details screen is pushed";

    // Email and meeting addresses go to the system through openURL, so they turn up in opened in
    // the order they were handled and the stack keeps its depth.
    flow->handle(EventInteractionType::registerOnExternalUrl(pageURL("mailto:events@veltrane.test"), true, Scheme::email));
    flow->handle(EventInteractionType::join(pageURL("https://meet.kestrova.test/abc")));
    EXPECT_EQ(opened, (std::vector<std::string>{"mailto:events@veltrane.test", "https://meet.kestrova.test/abc"}));
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "nothing is pushed for the system's addresses";

    // Addresses a server may send that the app never hands over; the warning names the scheme only.
    flow->handle(EventInteractionType::join(pageURL("zoommtg://meet.test/join?pwd=secret")));
    flow->handle(EventInteractionType::registerOnExternalUrl(pageURL("javascript:alert(1)"), false, Scheme::unknown));
    // A mailto address was opened above under Scheme::email. Tagged unknown, it is refused all the
    // same, so a familiar scheme in the address is not enough by itself.
    flow->handle(EventInteractionType::registerOnExternalUrl(pageURL("mailto:x@y.test"), false, Scheme::unknown));
    EXPECT_EQ(opened.size(), 2u);
    const auto logged = warnings();
    // One warning for each of the three refusals. The count is asserted because logged[0] is read
    // below.
    ASSERT_EQ(logged.size(), 3u);
    for (const auto& warning : logged) EXPECT_EQ(warning.find("secret"), std::string::npos) << warning;
    EXPECT_NE(logged[0].find("zoommtg"), std::string::npos);

    flow->handle(EventInteractionType::registerOnExternalUrl(pageURL("https://careers.veltrane.test/e"), false, Scheme::http));
    settle();
    // The cast gives null both when nothing is presented and when another kind of controller is.
    // The browser is presented over the stack and not pushed, so the depth stays two.
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::SFSafariViewController>(nav->presentedViewController()))
        << "another site opens in the in-app browser";
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(EventsFlowTest, ARegistrationLinkOpensTheRegistrationPageAndAnEventsSiteLinkTheSignedInPage) {
    // Copies the current client and replaces getToken alone, so its other operations stay as the
    // fixture set them. It must be in place before a page opens, because the page's first request
    // is what gets checked.
    auto keychain = std::make_shared<kestrova::KeychainClient>(*env().tokenKeychainAccessor);
    kestrova::TokenData token;
    token.accessToken = "access-123";
    keychain->getToken = [token] { return reactive::Just<kestrova::TokenData>(token).setFailureType<kestrova::KeychainAccessorError>(); };
    env().tokenKeychainAccessor = keychain;
    // Pages load asynchronously, so this waits for the local server to see a request for the path.
    // An empty result can mean no request or a request without the header; the expectation inside
    // tells the two apart, since it fails when no request came.
    auto firstRequest = [&](const std::string& path) {
        EXPECT_TRUE(mainQueue.runUntil([&] { return !platform.server().requests(path).empty(); }, 30)) << path;
        const auto requests = platform.server().requests(path);
        return requests.empty() ? std::optional<std::string>() : requests[0].header("Authorization");
    };

    flow->handle(EventInteractionType::registerOnQz(pageURL(platform.url("/fr/events/forum-00000001"))));
    settle();
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_FALSE(firstRequest("/fr/events/forum-00000001")) << "the registration page goes by the student's cookies";
    driver.back();
    settle();

    // An external http action for another site opens the in-app browser. This address is on the
    // test's own server, which counts as the events site here, so a page is pushed onto the stack
    // instead.
    flow->handle(EventInteractionType::registerOnExternalUrl(pageURL(platform.url("/fr/events/forum-00000002")), true, Scheme::http));
    settle();
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(firstRequest("/fr/events/forum-00000002"), "Bearer access-123") << "the signed-in page";
    // Going back from the registration page before it reported has posted nothing, so the one
    // notification counted below comes from leaving the signed-in page.
    EXPECT_EQ(notifications, 0);
    // That page reports nothing, and the student may have registered there: leaving it loads the
    // event again in the details and the list.
    driver.back();
    settle();
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(parent->finished, 0);
}

TEST_F(EventsFlowTest, AnOutsideRegistrationResolvedAfterALinkShowedAnotherScreenOpensNothing) {
    // Keeps one subject for each request, so the test decides when an answer arrives and can slip
    // a link in before it. The last element belongs to the latest request.
    std::vector<reactive::PassthroughSubject<foundation::URL, kestrova::JobServiceError>> answers;
    env().services->jobs.resolveApplyExternalURL = [&answers](const foundation::URL&) {
        answers.emplace_back();
        return answers.back().eraseToAnyPublisher();
    };
    struct Case {
        const char* name;
        bool linkMeanwhile;
        bool opens;
    };
    // Both cases run the same steps. The first proves that the answer does open the browser, so in
    // the second the missing browser can only be due to the link.
    for (const auto& c : {Case{"the student waits", false, true}, Case{"a link came first", true, false}}) {
        SCOPED_TRACE(c.name);
        auto record = eventstest::eventJson(2);
        record["description"] = "<p>About</p>";
        record["subscription_type"] = "external_website";
        record["subscription_website_url"] = "https://careers.veltrane.test/register";
        const auto registering = EventsDetailsCoordinator::make(eventstest::event(record), nav);
        registering->start();
        settle();
        // Read anew in each case, because each start() pushes another details screen onto the
        // stack they share.
        const auto depth = nav->viewControllers().size();
        driver.tap(driver.get("Register"));
        settle();
        // Calling back() on an empty vector is undefined, so the test stops here if the tap sent
        // no request.
        ASSERT_FALSE(answers.empty());
        // What a link that shows another screen does first.
        if (c.linkMeanwhile) kestrova::dismissPresentations(*nav, true);
        answers.back().send(pageURL("https://careers.veltrane.test/register/form"));
        answers.back().send(reactive::Completion<kestrova::JobServiceError>::finished());
        settle();
        EXPECT_EQ(std::dynamic_pointer_cast<ui::SFSafariViewController>(nav->presentedViewController()) != nullptr, c.opens);
        EXPECT_EQ(nav->viewControllers().size(), depth) << "nothing pushed either";
        // Removes the browser the first case leaves open; otherwise the second would find it still
        // presented and fail.
        kestrova::dismissPresentations(*nav, false);
        settle();
    }
}

TEST_F(EventsFlowTest, OnlyTheFirstReportOfARegistrationPageNotifiesAndPopsThatPage) {
    // The returned model lets the test play the web view's part and decide when the page reports.
    auto page = flow->showRegistrationPage(pageURL(platform.url("/fr/events/forum-00000001")));
    settle();
    ASSERT_TRUE(page);
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    // The subscribe address puts the page in an end state, and only then does
    // navigationDidFinish() report. Without this call the page would still be waiting and nothing
    // would be posted.
    ASSERT_TRUE(page->analyse(to(platform.url("/fr/events/forum-00000001/subscribe"))));
    page->navigationDidFinish();
    settle();
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "the page is gone, the details stay";
    // The test still holds the model although its screen is gone, which is how a report can come
    // late.
    page->navigationDidFinish();
    settle();
    EXPECT_EQ(notifications, 1) << "a second report of the same page changes nothing";
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "the details screen is never popped by a late report";
    EXPECT_EQ(parent->finished, 0);

    // A page that reports while another screen lies on it notifies, but pops nothing.
    auto second = flow->showRegistrationPage(pageURL(platform.url("/fr/events/forum-00000001")));
    settle();
    nav->pushViewController(lumaform::HostingScreenController::make(views::Text("above")), false);
    settle();
    second->analyse(to(platform.url("/fr/events/forum-00000001/unsubscribe")));
    // An unsubscribe ends the page just as a subscribe does, so this also counts as a report and
    // brings the notifications to two.
    second->navigationDidFinish();
    settle();
    EXPECT_EQ(notifications, 2);
    // Tabs, details, the registration page and the screen above it. Popping the top at this point
    // would have removed a screen that isn't the page's own.
    EXPECT_EQ(nav->viewControllers().size(), 4u);
}

TEST_F(EventsFlowTest, TheFlowEndsOnceWhenTheStackFallsBackToOrBelowItsDepth) {
    // Leaving the page takes the stack from three screens back to two, the depth with the details
    // on top, so the flow goes on.
    flow->showRegistrationPage(pageURL(platform.url("/fr/events/forum-00000001")));
    settle();
    driver.back();
    settle();
    EXPECT_EQ(notifications, 0) << "leaving the page before it reported posts nothing";
    EXPECT_EQ(parent->finished, 0) << "a page above the details was popped";
    flow->showRegistrationPage(pageURL(platform.url("/fr/events/forum-00000001")));
    settle();
    // The stack falls from three screens to one in a single step. The end must be noticed even
    // though the details screen was not on top when it went.
    nav->popToRootViewController(true);
    settle();
    EXPECT_EQ(parent->finished, 1) << "a pop to the root from a page of the flow ends it";
    // Another push and pop brings the stack back to one screen, again below the flow's depth. An
    // end that had already been told must not be told again.
    nav->pushViewController(lumaform::HostingScreenController::make(views::Text("other")), false);
    settle();
    driver.back();
    settle();
    EXPECT_EQ(parent->finished, 1) << "once";
}

// ---- The registration page and the signed-in events page.

namespace {
// Needs no window or coordinator: these tests build the view models and read their state and
// requests directly.
class EventPagesTest : public testsupport::AppEnvironmentTest {};
}  // namespace

TEST_F(EventPagesTest, TheRegistrationPageLearnsFromTheAddressesTheSiteVisits) {
    using State = kestrova::EventWebViewModel::State;
    struct Row {
        std::string path;
        bool allowed;
        State state;
    };
    // A fresh model is built for each row, so no state carries over. The whole path has to fit:
    // without the leading /fr, or with /confirm after it, a subscribe address leaves the page
    // waiting. Such addresses are still allowed to load.
    const std::vector<Row> rows = {
        {"/fr/events/123-forum", true, State::waiting},
        {"/fr/events", true, State::waiting},
        {"/events/123-forum/subscribe", true, State::waiting},
        {"/fr/events/123-forum/subscribe/confirm", true, State::waiting},
        {"/fr/events/123-forum/unsubscribe", true, State::unregister},
    };
    for (const auto& row : rows) {
        kestrova::EventWebViewModel page(pageURL("http://127.0.0.1/fr/events/123-forum"));
        EXPECT_EQ(page.analyse(to("http://127.0.0.1" + row.path)), row.allowed) << row.path;
        EXPECT_EQ(page.state(), row.state) << row.path;
    }
    // One model now goes through its whole life, from waiting to registered, because what it
    // allows and reports depends on the addresses it has already seen.
    kestrova::EventWebViewModel page(pageURL("http://127.0.0.1/fr/events/123-forum"));
    int reports = 0;
    auto sub = page.didFinishPublisher.sink([&](reactive::Unit) { ++reports; });
    EXPECT_FALSE(page.analyse(to("about:blank")));
    std::vector<kestrova::NavigationAction> routed;
    // Subscribed before the profile address is analysed, so that the action sent to the router is
    // caught.
    auto routes = env().router->action().sink([&](const kestrova::NavigationAction& action) { routed.push_back(action); });
    EXPECT_FALSE(page.analyse(to("http://127.0.0.1/fr/profiles/jeanne-martin-42"))) << "the profile opens in the app";
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].kind(), kestrova::NavigationAction::Kind::profile);
    // While the page waits, a finished load gives back the clean-up script and reports nothing.
    EXPECT_EQ(page.navigationDidFinish(), std::string(kestrova::EventWebViewModel::cleanUpScript));
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(page.analyse(to("http://127.0.0.1/fr/events/123-forum/subscribe")));
    EXPECT_EQ(page.state(), State::register_);
    EXPECT_TRUE(page.analyse(to("http://127.0.0.1/fr/profiles/jeanne-martin-42"))) << "after the end, every address loads";
    page.navigationDidFinish();
    page.navigationDidFinish();
    // The model reports on each finished load once it is in an end state, so two loads give two
    // reports. Acting only on the first is the flow's part, as the flow tests check.
    EXPECT_EQ(reports, 2);
    // The profile address contains a person's name. All entries are searched, whatever their
    // level, in the message and in the metadata values, so that the name isn't written to the log
    // in either place.
    for (const auto& entry : probe.logs->entries()) {
        EXPECT_EQ(entry.message.find("jeanne"), std::string::npos) << entry.message;
        for (const auto& [key, value] : entry.metadata) EXPECT_EQ(value.description().find("jeanne"), std::string::npos) << key;
    }
    // Pins the script's length so that an accidental edit shows up. A deliberate change has to
    // update this number too.
    EXPECT_EQ(std::string(kestrova::EventWebViewModel::cleanUpScript).size(), 507u);
}

TEST_F(EventPagesTest, TheRegistrationPageTakesTheStudentsCookiesButNotTheSitesInternalOnes) {
    const auto page = pageURL("http://events.page.test/fr/events/forum");
    // Two underscores in a row mark the cookies to leave out, wherever they stand: a__b and __x
    // stay behind. A single underscore does no harm, even in front, so _kestrova_session is taken.
    for (const std::string name : {"a_b", "a__b", "__x", "_kestrova_session"}) {
        http::Cookie cookie;
        cookie.name = name;
        cookie.value = "v";
        cookie.domain = "events.page.test";
        kestrova::sharedCookieStorage()->setCookie(cookie);
    }
    // The cookies must already be in the shared storage, because they are looked for right after
    // the model is built, with no wait in between.
    kestrova::EventWebViewModel model(page);
    std::vector<std::string> copied;
    for (const auto& cookie : model.dataStore->httpCookieStore().store()->cookies(page)) copied.push_back(cookie.name);
    // Sorted so that the store's own order doesn't matter. In ASCII the underscore comes before
    // the small letters, which puts _kestrova_session first.
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"_kestrova_session", "a_b"}));
}

TEST_F(EventPagesTest, TheBearerTokenGoesToTheEventsSiteOnlyAndAMissingTokenStillLoadsThePage) {
    auto keychain = std::make_shared<kestrova::KeychainClient>(*env().tokenKeychainAccessor);
    kestrova::TokenData token;
    token.accessToken = "access-123";
    keychain->getToken = [token] { return reactive::Just<kestrova::TokenData>(token).setFailureType<kestrova::KeychainAccessorError>(); };
    env().tokenKeychainAccessor = keychain;
    kestrova::GlEventsWebViewModel signedIn(pageURL(platform.url("/fr/events/forum-00000001")));
    // The stubbed token arrives at once, so the request is ready when the constructor returns and
    // the queue need not run. The assertion guards the dereference below.
    ASSERT_TRUE(signedIn.urlRequest.get());
    EXPECT_EQ(signedIn.urlRequest.get()->allHTTPHeaderFields.value("Authorization"), "Bearer access-123");

    // The environment shares this client object, so replacing its getToken here already affects
    // the next model built.
    keychain->getToken = [] {
        return reactive::Fail<kestrova::TokenData, kestrova::KeychainAccessorError>(kestrova::KeychainAccessorError::noData());
    };
    kestrova::GlEventsWebViewModel signedOut(pageURL(platform.url("/fr/events/forum-00000001")));
    ASSERT_TRUE(signedOut.urlRequest.get()) << "without a token the page loads without it";
    EXPECT_FALSE(signedOut.urlRequest.get()->allHTTPHeaderFields.contains("Authorization"));


    // A page of the events site's host reached over plain http (not the local platform's own
    // origin) loads without the token: it would travel in clear.
    keychain->getToken = [token] { return reactive::Just<kestrova::TokenData>(token).setFailureType<kestrova::KeychainAccessorError>(); };
    // One port above the server's: the host stays the same but the origin differs. Only the
    // prepared request is inspected, so nothing has to answer on that port.
    const auto port = std::to_string(platform.server().port() + 1);
    kestrova::GlEventsWebViewModel inClear(pageURL("http://127.0.0.1:" + port + "/fr/events/forum-00000001"));
    ASSERT_TRUE(inClear.urlRequest.get());
    EXPECT_FALSE(inClear.urlRequest.get()->allHTTPHeaderFields.contains("Authorization"));
}

TEST_F(EventPagesTest, TheTokenGoesOnlyOverHttpsToTheEventsSiteOrToTheLocalPlatformItself) {
    const std::string site = "events.kestrova.test";
    const auto local = pageURL("http://127.0.0.1:4000");
    struct Row {
        std::string address;
        bool withLocalPlatform;
        bool carries;
    };
    // The host is compared whole and without regard to case: Events.Kestrova.test passes, while a
    // longer name that merely begins with the site's host fails. The local platform adds only its
    // own origin, so a different port, the name localhost or https on port 4000 is refused. It
    // doesn't open plain http to the events site either.
    const std::vector<Row> rows = {
        {"https://events.kestrova.test/fr/events/forum", false, true},
        {"https://Events.Kestrova.test/fr/events/forum", false, true},
        {"http://events.kestrova.test/fr/events/forum", false, false},
        {"http://events.kestrova.test/fr/events/forum", true, false},
        {"https://events.kestrova.test.example.test/fr/events/forum", false, false},
        {"https://www.kestrova.test/fr/events/forum", false, false},
        {"ftp://events.kestrova.test/fr/events/forum", false, false},
        {"http://127.0.0.1:4000/fr/events/forum", true, true},
        {"http://127.0.0.1:4000/fr/events/forum", false, false},
        {"http://127.0.0.1:4001/fr/events/forum", true, false},
        {"http://localhost:4000/fr/events/forum", true, false},
        {"https://127.0.0.1:4000/fr/events/forum", true, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(kestrova::mayCarryBearerToken(pageURL(row.address), site, row.withLocalPlatform ? std::optional(local) : std::nullopt),
                  row.carries)
            << row.address << (row.withLocalPlatform ? " with the local platform" : "");
    }

    // The page's own guard: a hop keeps the token on the first request's origin only, and only
    // where the token may go at all (here the local platform is the test's server).
    const auto first = pageURL(platform.url("/fr/events/forum"));
    const auto port = platform.server().port();
    EXPECT_TRUE(kestrova::keepsBearerToken(pageURL(platform.url("/fr/events/forum/subscribe")), first));
    // The hop above changes only the path and keeps the token. These three change one part of the
    // origin each, first the host, then the port, then the scheme, and any one of them is enough
    // to lose it.
    EXPECT_FALSE(kestrova::keepsBearerToken(pageURL("http://localhost:" + std::to_string(port) + "/fr/events/forum"), first));
    EXPECT_FALSE(kestrova::keepsBearerToken(pageURL("http://127.0.0.1:" + std::to_string(port + 1) + "/x"), first));
    EXPECT_FALSE(kestrova::keepsBearerToken(pageURL("https://127.0.0.1:" + std::to_string(port) + "/x"), first));
    const auto inClear = pageURL("http://events.kestrova.test/fr/events/forum");
    EXPECT_FALSE(kestrova::keepsBearerToken(inClear, inClear)) << "the same origin, but not one the token may go to";
}
