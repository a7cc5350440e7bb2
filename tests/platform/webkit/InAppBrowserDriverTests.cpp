// The page of an in-app browser seen and used through the driver, as a person would.
#include <gtest/gtest.h>

#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/webkit/InAppBrowser.h"
#include "platform/webkit/WKWebView.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/VirtualMainQueue.h"

namespace {

// This id goes into the authorize address below, and the page the server answers with is the
// sign-in page whose text the test looks for.
constexpr const char* kClientId = "5f0c2d1e-8a3b-4c7d-9e2f-1a6b3c8d4e70";  // staging client of the seed

class InAppBrowserDriverTest : public testsupport::PlatformServerTest {
protected:
    dispatch::VirtualMainQueue mainQueue;
    // The factory is a static setting that outlives a test, so it is cleared here and not in the
    // test's body: a failed ASSERT returns from the body early, while TearDown still runs.
    void TearDown() override { ui::SFSafariViewController::setContentViewFactory(nullptr); }
};

TEST_F(InAppBrowserDriverTest, APersonReadsAndFillsThePage) {
    webkit::installInAppBrowser();
    auto window = ui::UIWindow::make();
    auto root = std::make_shared<ui::UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    const auto page = *foundation::URL::fromString(platform.url("/oauth2/v1/authorize?client_id=") + kClientId +
                                                   "&response_type=code&state=S-1&redirect_uri=" +
                                                   platform.url("/landing"));
    auto browser = std::make_shared<ui::SFSafariViewController>(page);
    root->present(browser, true);
    auto webView = std::dynamic_pointer_cast<webkit::WKWebView>(browser->contentView());
    ASSERT_TRUE(webView);
    // The page is read only once its load has ended; before that its text and fields might not be
    // there yet.
    ASSERT_TRUE(mainQueue.runUntil([&] { return !webView->isLoading(); }, 60));

    views::Driver driver(window);
    const std::string screen = driver.screenText();
    EXPECT_NE(screen.find("Sign in"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Done"), std::string::npos) << screen;

    auto fields = driver.findKind("field");
    ASSERT_FALSE(fields.empty()) << screen;
    driver.type(fields[0], "demo@kestrova.test");
    // The field is looked up again instead of asking fields[0], so the value compared is what the
    // screen holds after the typing.
    EXPECT_EQ(driver.findKind("field")[0].value(), "demo@kestrova.test");

    driver.tap(driver.get("Done"));
    // The queue is not run between the tap and this check, so the browser has to be gone by the
    // time tap returns.
    EXPECT_EQ(window->topViewController(), root);
}

}  // namespace
