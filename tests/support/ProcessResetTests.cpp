// The aggregate reset puts every process-wide value back, whatever a test left behind.
#include <gtest/gtest.h>

#include "NetworkKit/Network.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "monitoring/crashreporting/CrashReporter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/Keyboard.h"
#include "tests/support/ProcessReset.h"
#include "tests/support/TempHome.h"

namespace {

// Moves the values away from their first state, resets once, then checks them, so a value the
// reset missed would still show its changed state.
TEST(ProcessReset, EveryProcessWideValueIsBackToItsFirstState) {
    testsupport::TempHome home;  // the live client's cookie store lives there
    auto& opener = foundation::URLOpener::shared();
    int taken = 0;
    opener.registerHandler("jobs", [&](const foundation::URL&) { ++taken; });
    // A handler on https as well as jobs: after the reset jobs can no longer be opened while https
    // still can, so https does not depend on a registered handler.
    opener.registerHandler("https", [&](const foundation::URL&) { ++taken; });
    opener.open(*foundation::URL::fromString("jobs://open"));
    opener.registerForRemoteNotifications();
    kestrova::CrashReporter::shared().start({"key", "test"});
    kestrova::NetworkKit::setEnvironment(kestrova::NetworkEnvironment::staging);
    // Kept as a reference across the reset, to compare addresses and to read the old client
    // afterwards.
    const kestrova::Network& before = kestrova::Network::live();
    ui::Keyboard::shared().becomeFirstResponder("field", [] {});
    // Nothing here runs the main queue, so this call is still pending when the reset comes.
    dispatch::DispatchQueue::main().asyncAfter(5, [] {});

    kestrova::testing::resetProcessWideValues();

    EXPECT_FALSE(opener.canOpen(*foundation::URL::fromString("jobs://open")));
    EXPECT_TRUE(opener.canOpen(*foundation::URL::fromString("https://example.org")));
    EXPECT_TRUE(opener.openedURLs().empty());
    EXPECT_EQ(opener.remoteNotificationRegistrationCount(), 0);
    // The one call is the jobs URL opened before the reset; the reset and the canOpen checks ran
    // neither handler.
    EXPECT_EQ(taken, 1);
    EXPECT_FALSE(kestrova::CrashReporter::shared().state().started);
    EXPECT_EQ(kestrova::NetworkKit::environment(), kestrova::NetworkEnvironment::production);
    EXPECT_NE(&kestrova::Network::live(), &before) << "the live client is built again";
    EXPECT_TRUE(before.requestRoute) << "references to the previous client stay valid";
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(dispatch::MainQueue::pendingCount(), 0u);
}

}  // namespace
