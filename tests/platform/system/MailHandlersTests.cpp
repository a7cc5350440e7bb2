/*
 * Checks which URL schemes the application says it can open and how a mail program found on a
 * search path is hooked up to them. The fixture makes a private bin folder that stands in for the
 * search path, so programs installed on the machine don't affect the result. Handlers go into a
 * shared registry, which is why the fixture removes them afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/foundation/URLOpener.h"
#include "platform/system/MailHandlers.h"
#include "platform/ui/UIApplication.h"
#include "tests/support/TempFolder.h"

namespace {

class MailHandlersTest : public ::testing::Test {
protected:
    MailHandlersTest() {
        folder = own.path();
        std::filesystem::create_directories(folder / "bin");
    }
    ~MailHandlersTest() override {
        // The registry outlives the test; a handler left behind would make later tests that expect
        // a scheme to be unknown fail.
        auto& opener = foundation::URLOpener::shared();
        opener.unregisterHandler("mailto");
        opener.unregisterHandler("message");
        opener.unregisterHandler("ms-outlook");
        std::filesystem::remove_all(folder);
    }
    static bool canOpen(const char* url) { return ui::UIApplication::shared().canOpenURL(*foundation::URL::fromString(url)); }
    testsupport::TempFolder own;
    std::filesystem::path folder;
};

TEST_F(MailHandlersTest, CanOpenURLAnswersFromTheRegistry) {
    EXPECT_FALSE(canOpen("ms-outlook://"));
    foundation::URLOpener::shared().registerHandler("ms-outlook", [](const foundation::URL&) {});
    EXPECT_TRUE(canOpen("ms-outlook://"));
    // Schemes are compared without regard to case.
    EXPECT_TRUE(canOpen("MS-Outlook://"));
    EXPECT_FALSE(canOpen("ymail://"));
}

TEST_F(MailHandlersTest, NoMailProgramRegistersNothing) {
    // The folder exists but is empty, so the search finds no launcher.
    EXPECT_FALSE(sysui::registerSystemMailHandlers((folder / "bin").string()));
    EXPECT_FALSE(canOpen("mailto:someone@example.test"));
    EXPECT_FALSE(canOpen("message://"));
}

TEST_F(MailHandlersTest, AMailProgramOnThePathTakesMailtoURLsAsOneArgument) {
    const auto launcher = folder / "bin" / "xdg-email";
    const auto seen = folder / "seen";
    // The script records its argument count and first argument. It writes to a side file and
    // renames it, so once "seen" exists its text is complete.
    std::ofstream(launcher) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << seen.string() << ".tmp' && mv '"
                            << seen.string() << ".tmp' '" << seen.string() << "'\n";
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
    ASSERT_EQ(sysui::registerSystemMailHandlers((folder / "bin").string()), launcher);
    EXPECT_TRUE(canOpen("message://"));
    // A shell given this URL unquoted would split it at the semicolon. The expected
    // "1|mailto:…;rm" shows that it arrived whole, as one argument, with %20 still encoded.
    ASSERT_TRUE(foundation::URLOpener::shared().open(*foundation::URL::fromString("mailto:a@example.test?subject=x%20y;rm")));
    // The launcher runs as its own process and may finish after open returns, so the test waits
    // for its file, up to 30 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(seen) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    std::stringstream text;
    text << std::ifstream(seen).rdbuf();
    EXPECT_EQ(text.str(), "1|mailto:a@example.test?subject=x%20y;rm");
}

}  // namespace
