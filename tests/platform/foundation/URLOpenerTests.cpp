/*
 * Checks how an opener chooses what to do with a URL by its scheme: the app's own go to one
 * handler, web addresses to a browser or, failing that, to standard error, and others to a handler
 * registered for them. The browser comes from environment variables, so the tests set or clear
 * those before opening anything.
 */
#include "platform/foundation/URLOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
using foundation::URL;
using foundation::URLOpener;

// Dereferences the result unchecked, so pass only text that parses as a URL.
URL url(std::string_view text) { return *URL::fromString(text); }

TEST(URLOpener, AppURLsGoToTheProgramsOwnHandler) {
    URLOpener opener;
    EXPECT_TRUE(opener.canOpen(url("kestrova://jobs/12")));
    EXPECT_TRUE(opener.open(url("kestrova://jobs/12")));  // no handler yet: only recorded
    std::vector<std::string> routed;
    opener.setAppURLHandler([&](const URL& u) { routed.push_back(u.absoluteString()); });
    opener.open(url("KESTROVA://feed"));
    // Setting the handler does not replay the earlier URL: jobs/12 is only in the record. The
    // scheme is matched in any letter case, and the text is handed on as written.
    EXPECT_EQ(routed, std::vector<std::string>{"KESTROVA://feed"});
    EXPECT_EQ(opener.openedURLs(), (std::vector{url("kestrova://jobs/12"), url("KESTROVA://feed")}));
}

TEST(URLOpener, WebURLsWithoutABrowserArePrintedAndRecorded) {
    ::unsetenv("KESTROVA_BROWSER");
    ::unsetenv("BROWSER");
    // With both variables cleared, no browser set up on the machine can be started by the test.
    URLOpener opener;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(opener.open(url("https://example.org/legal")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("https://example.org/legal"), std::string::npos);
    EXPECT_TRUE(opener.canOpen(url("http://example.org")));
    EXPECT_TRUE(opener.canOpen(url(URLOpener::openSettingsURLString)));
}

TEST(URLOpener, ABrowserThatCannotStartFallsBackToPrinting) {
    ::setenv("KESTROVA_BROWSER", "/nonexistent/kestrova-browser", 1);
    URLOpener opener;
    testing::internal::CaptureStderr();
    opener.open(url("https://example.org/terms"));
    const std::string printed = testing::internal::GetCapturedStderr();
    ::unsetenv("KESTROVA_BROWSER");
    // The output gives both the reason and the address, so the user can still open the page by
    // hand.
    EXPECT_NE(printed.find("cannot start /nonexistent/kestrova-browser"), std::string::npos) << printed;
    EXPECT_NE(printed.find("https://example.org/terms"), std::string::npos);
}

TEST(URLOpener, UnknownSchemesCannotBeOpenedUntilRegistered) {
    URLOpener opener;
    EXPECT_FALSE(opener.canOpen(url("mailto:help@example.org")));
    EXPECT_FALSE(opener.open(url("mailto:help@example.org")));
    int mails = 0;
    // Schemes are compared without regard to case: registered as MailTo, used and removed as
    // mailto.
    opener.registerHandler("MailTo", [&](const URL&) { ++mails; });
    EXPECT_TRUE(opener.open(url("mailto:help@example.org")));
    opener.unregisterHandler("mailto");
    EXPECT_FALSE(opener.canOpen(url("mailto:help@example.org")));
    EXPECT_EQ(mails, 1);
    // The refused attempt is recorded too: one refused and one handled make two.
    EXPECT_EQ(opener.openedURLs().size(), 2u);
}

TEST(URLOpener, ApplicationHooksRunTheInstalledHandlers) {
    URLOpener opener;
    opener.resignFirstResponder();  // nothing installed: harmless
    int resigned = 0, registered = 0;
    opener.setResignFirstResponderHandler([&] { ++resigned; });
    opener.setRemoteNotificationRegistrationHandler([&] { ++registered; });
    opener.resignFirstResponder();
    opener.registerForRemoteNotifications();
    opener.registerForRemoteNotifications();
    EXPECT_EQ(resigned, 1);
    EXPECT_EQ(registered, 2);
    // The count follows the requests, one for each call.
    EXPECT_EQ(opener.remoteNotificationRegistrationCount(), 2);
}

}  // namespace
