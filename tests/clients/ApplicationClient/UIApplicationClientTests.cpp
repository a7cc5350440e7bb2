/*
 * Checks a client made of replaceable closures, first with recording closures and then with the
 * live ones. openAppSettings() is built on the other members: it asks canOpenURL and only then
 * calls openURL with the settings address. The live client works through the process-wide
 * URLOpener, whose handlers and logs the second test reads.
 */
#include "clients/ApplicationClient/UIApplicationClient.h"

#include <gtest/gtest.h>

#include "platform/foundation/URLOpener.h"

namespace {
using foundation::URL;
using foundation::URLOpener;
using kestrova::UIApplicationClient;

// The vector is captured by reference and must outlive the client, whereas canOpen is copied.
UIApplicationClient recording(bool canOpen, std::vector<std::string>& opened) {
    return UIApplicationClient{
        .openURL = [&opened](const URL& url) { opened.push_back(url.absoluteString()); },
        .canOpenURL = [canOpen](const URL&) { return canOpen; },
        .registerForRemoteNotification = [] {},
        .resignFirstResponder = [] {},
    };
}

TEST(UIApplicationClient, OpenAppSettingsOnlyWhenTheURLCanBeOpened) {
    std::vector<std::string> opened;
    recording(false, opened).openAppSettings();
    EXPECT_TRUE(opened.empty());
    recording(true, opened).openAppSettings();
    EXPECT_EQ(opened, std::vector<std::string>{std::string(URLOpener::openSettingsURLString)});
}

TEST(UIApplicationClient, LiveActsOnTheSharedOpener) {
    auto& opener = URLOpener::shared();
    opener.clearOpenedURLs();
    std::vector<std::string> routed;
    opener.setAppURLHandler([&](const URL& url) { routed.push_back(url.absoluteString()); });
    int resigned = 0;
    opener.setResignFirstResponderHandler([&] { ++resigned; });
    // The shared opener's count may already be above zero, so the check below compares against
    // this starting value.
    const int registrations = opener.remoteNotificationRegistrationCount();

    auto client = UIApplicationClient::live();
    client.openURL(*URL::fromString("kestrova://shortlist/3"));
    EXPECT_FALSE(client.canOpenURL(*URL::fromString("unknown-scheme://x")));
    client.openAppSettings();
    client.resignFirstResponder();
    client.registerForRemoteNotification();

    // The app's own scheme reaches the handler. The settings address appears only in the opener's
    // list below.
    EXPECT_EQ(routed, std::vector<std::string>{"kestrova://shortlist/3"});
    EXPECT_EQ(opener.openedURLs(), (std::vector{*URL::fromString("kestrova://shortlist/3"),
                                                *URL::fromString(URLOpener::openSettingsURLString)}));
    EXPECT_EQ(resigned, 1);
    EXPECT_EQ(opener.remoteNotificationRegistrationCount(), registrations + 1);
    // The handlers refer to locals of this test while the opener lives on, so they must be removed
    // before returning.
    opener.setAppURLHandler(nullptr);
    opener.setResignFirstResponderHandler(nullptr);
}

}  // namespace
