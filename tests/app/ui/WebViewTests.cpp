// The in-app web view against the local platform server: the session cookies it copies (and
// those it leaves out), the app's user agent, a single load per view, and local files.
#include "app/ui/WebView.h"

#include <gtest/gtest.h>

#include <fstream>

#include "NetworkKit/HTTPHeaderValues.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "platform/http/CookieStore.h"
#include "platform/views/Primitives.h"
#include "platform/webkit/WKWebView.h"
#include "tests/app/ui/ComponentFixture.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using kestrova::WebView;
using kestrova::WebViewModel;

// The canned reply and the request log filter both use this path, so pageRequests() counts hits on
// this page alone.
constexpr const char* kCompanyPath = "/companies/acme";

// The domain is the bare loopback host without a port, which is what makes these cookies apply to
// the local server. The other fields keep their defaults.
http::Cookie loopbackCookie(std::string name, std::string value) {
    http::Cookie cookie;
    cookie.name = std::move(name);
    cookie.value = std::move(value);
    cookie.domain = "127.0.0.1";
    return cookie;
}

class WebViewTest : public uitest::ComponentTest {
protected:
    // Runs before each test body, so the page is in place when a view first asks for it. The fault
    // serves as an ordinary canned reply here: status 200 with an HTML body.
    WebViewTest() {
        platformserver::Fault page;
        page.path = kCompanyPath;
        page.count = 10;
        page.status = 200;
        page.contentType = "text/html";
        page.body =
            "<html><head><title>Acme</title></head><body><h1>Acme careers</h1><p>Hiring nurses.</p></body></html>";
        platform.server().injectFault(page);
    }

    // Builds a new model at each call. A test that must keep one load across renders has to call
    // this once and hold on to the result.
    std::shared_ptr<WebViewModel> companyPage() {
        return std::make_shared<WebViewModel>(
            WebViewModel::RequestType::web(*foundation::URL::fromString(platform.url(kCompanyPath))));
    }
    std::vector<platformserver::LoggedRequest> pageRequests() { return platform.server().requests(kCompanyPath); }

    testsupport::LocalPlatform platform;
};

// The shared cookie storage outlives the test, so it is emptied before and after. The names pin
// the filter: a single leading underscore passes, while two in a row keep a cookie out at the
// start (__cf_bm) and in the middle (csrf__token) alike.
TEST_F(WebViewTest, PageLoadsWithTheAppUserAgentAndTheSessionCookiesButNotTheDoubleUnderscoreOnes) {
    auto shared = kestrova::sharedCookieStorage();
    shared->deleteAll();
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"_kestrova_session", "web-1"}, {"__cf_bm", "edge"}, {"csrf__token", "x"}, {"lang", "fr"}})
        shared->setCookie(loopbackCookie(name, value));

    show(views::VStack({views::Node(WebView{companyPage()})}));
    ASSERT_TRUE(waitForText("Acme careers"));
    const auto requests = pageRequests();
    // Fatal on purpose, because the lines below index requests[0].
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("User-Agent"), kestrova::userAgent().second);
    // A missing header becomes empty text. The two positive checks then fail, so the two "not
    // found" checks cannot pass unnoticed on a request without cookies.
    const auto cookies = requests[0].header("Cookie").value_or("");
    EXPECT_NE(cookies.find("_kestrova_session=web-1"), std::string::npos) << cookies;
    EXPECT_NE(cookies.find("lang=fr"), std::string::npos) << cookies;
    EXPECT_EQ(cookies.find("__cf_bm"), std::string::npos) << cookies;
    EXPECT_EQ(cookies.find("csrf__token"), std::string::npos) << cookies;
    shared->deleteAll();
}

TEST_F(WebViewTest, WithoutStoredCookiesThePageStillLoadsAndRerenderingNeitherReloadsNorCopiesAgain) {
    kestrova::sharedCookieStorage()->deleteAll();
    struct Screen {
        std::shared_ptr<WebViewModel> model;
        views::State<int> taps{0};
        views::Node body() const {
            // The button's closure keeps its own copy of the state handle. Both copies must reach
            // the same stored count, or "Taps: 2" would not appear.
            auto counter = taps;
            // A tap changes the state and the body runs again, making another WebView value around
            // the same model. The single logged request shows that this does not start a second
            // load.
            return views::VStack(
                {views::TextVerbatim("Taps: " + std::to_string(taps.get())),
                 views::Button(views::Verbatim{"Follow"}, [counter] { counter.set(counter.get() + 1); }),
                 views::Node(WebView{model})});
        }
    };
    show(views::Node(Screen{companyPage()}));
    ASSERT_TRUE(waitForText("Hiring nurses."));
    ASSERT_EQ(pageRequests().size(), 1u);
    EXPECT_FALSE(pageRequests()[0].header("Cookie"));

    // A cookie stored now would be copied by a new view only.
    kestrova::sharedCookieStorage()->setCookie(loopbackCookie("_kestrova_session", "web-2"));
    driver.tap(driver.get("Follow"));
    driver.tap(driver.get("Follow"));
    EXPECT_TRUE(driver.exists("Taps: 2"));
    // Lets the interface move on before counting, so a reload set off by the taps would have a
    // chance to show in the log.
    driver.advance(1);
    EXPECT_EQ(pageRequests().size(), 1u);
    EXPECT_TRUE(driver.exists("Acme careers"));
    // The web view reads its own data store, not the shared storage. The cookie stored after the
    // load must be absent here, which shows that rendering again did not copy.
    auto viewCookies = webkit::WKWebsiteDataStore::defaultDataStore()->httpCookieStore().store()->cookies(
        *foundation::URL::fromString(platform.url(kCompanyPath)));
    EXPECT_TRUE(viewCookies.empty());
    kestrova::sharedCookieStorage()->deleteAll();
}

TEST_F(WebViewTest, LocalFileShowsWithoutNetworkAndReadsOnlyThatFile) {
    const auto folder = platform.home() / "Documents";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "resume.html")
        << "<html><body><h1>Resume of Ana</h1><a href=\"notes.html\">My notes</a></body></html>";
    std::ofstream(folder / "notes.html") << "<html><body><p>Private notes</p></body></html>";
    const auto fileURL = *foundation::URL::fromString("file://" + (folder / "resume.html").string());

    show(views::VStack(
        {views::Node(WebView{std::make_shared<WebViewModel>(WebViewModel::RequestType::localeFile(fileURL))})}));
    ASSERT_TRUE(waitForText("Resume of Ana"));
    EXPECT_TRUE(platform.server().requests().empty());

    // Its folder is not readable: a sibling file does not load.
    auto link = driver.get("My notes");
    // The element found by its text carries the view that shows it. The reference cast throws if
    // that is not a web view, so a wrong lookup ends the test here.
    auto& webView = dynamic_cast<webkit::WKWebView&>(*link.view);
    driver.tap(link);
    // Without this wait the next check could pass merely because the navigation had not ended yet.
    ASSERT_TRUE(waitFor([&] { return !webView.isLoading(); }));
    EXPECT_FALSE(driver.exists("Private notes"));
    EXPECT_TRUE(driver.exists("Resume of Ana"));
}

}  // namespace
