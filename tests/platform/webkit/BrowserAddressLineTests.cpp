// The in-app browser's address line, as the screen prints it: a page opened signed in carries a
// token, a code or a session in its address, and the line masks those values while still saying
// which page it is; the page itself is loaded from the address as it was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/ShownAddress.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/webkit/InAppBrowser.h"
#include "platform/webkit/WKWebView.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/VirtualMainQueue.h"

namespace {

constexpr const char* kMask = "\u2022\u2022\u2022";

TEST(BrowserAddressLineTest, CredentialsInTheAddressAreMaskedAndTheRestStaysAsWritten) {
    struct Case {
        std::string address;
        std::string shown;
    };
    const std::string m = kMask;
    const std::vector<Case> cases{
        {"https://tests.example/qz-cookie?redirect=/account&token=eyJhbGci.x-y&webview=1",
         "https://tests.example/qz-cookie?redirect=/account&token=" + m + "&webview=1"},
        {"https://id.example/callback?code=S3cr3t&state=S-1", "https://id.example/callback?code=" + m + "&state=S-1"},
        {"https://id.example/cb#access_token=abc&expires_in=3600", "https://id.example/cb#access_token=" + m + "&expires_in=3600"},
        {"https://www.example/page?SessionId=42&Refresh_Token=r&auth_code=9&passcode=1234&lang=fr",
         "https://www.example/page?SessionId=" + m + "&Refresh_Token=" + m + "&auth_code=" + m + "&passcode=" + m +
             "&lang=fr"},
        {"https://www.example/%74oken?t%6Fken=x&token=", "https://www.example/%74oken?t%6Fken=" + m + "&token="},
        {"https://student:hunter2@www.example/a?b=c", "https://student:" + m + "@www.example/a?b=c"},
        {"https://www.example/fr/job-offers/offer?utm_source=share&utm_medium=app",
         "https://www.example/fr/job-offers/offer?utm_source=share&utm_medium=app"},
    };
    auto window = ui::UIWindow::make();
    auto root = std::make_shared<ui::UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    views::Driver driver(window);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const auto url = foundation::URL::fromString(c.address);
        ASSERT_TRUE(url);
        EXPECT_EQ(foundation::shownAddress(*url), c.shown);
        auto browser = std::make_shared<ui::SFSafariViewController>(*url);
        root->present(browser, false);
        const std::string screen = driver.screenText();
        const auto browserLayer = screen.find("=== browser ===");
        ASSERT_NE(browserLayer, std::string::npos) << screen;
        EXPECT_NE(screen.find(c.shown, browserLayer), std::string::npos) << screen;
        root->dismiss(false);
    }
}

class BrowserPageTest : public testsupport::PlatformServerTest {
protected:
    dispatch::VirtualMainQueue mainQueue;
    void TearDown() override { ui::SFSafariViewController::setContentViewFactory(nullptr); }
};

TEST_F(BrowserPageTest, ThePageIsLoadedWithTheTokenItsLineMasks) {
    webkit::installInAppBrowser();
    auto window = ui::UIWindow::make();
    auto root = std::make_shared<ui::UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    const auto page = *foundation::URL::fromString(platform.url("/landing?token=T-42"));
    auto browser = std::make_shared<ui::SFSafariViewController>(page);
    root->present(browser, true);
    auto webView = std::dynamic_pointer_cast<webkit::WKWebView>(browser->contentView());
    ASSERT_TRUE(webView);
    ASSERT_TRUE(mainQueue.runUntil([&] { return !webView->isLoading(); }, 60));

    const auto requests = platform.server().requests("/landing");
    ASSERT_EQ(requests.size(), 1u);
    const auto token = requests[0].query.find("token");
    ASSERT_NE(token, requests[0].query.end());
    EXPECT_EQ(token->second, "T-42");
    const std::string screen = views::Driver(window).screenText();
    EXPECT_EQ(screen.find("T-42"), std::string::npos) << screen;
    EXPECT_NE(screen.find("/landing?token=" + std::string(kMask)), std::string::npos) << screen;
}

}  // namespace
