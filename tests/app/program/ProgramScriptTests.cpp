// Runs the built program with a script, as CI and a person would, against a local platform server
// started here on a free port with a fresh KESTROVA_HOME, and reads what it printed.
#include <chrono>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

class ProgramScriptTest : public testsupport::PlatformServerTest {};

TEST_F(ProgramScriptTest, AScriptRunsTheAppAgainstAFreshLocalPlatform) {
    const ProgramRun run = runProgram({"--script", script("start.txt")});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("> screen"), std::string::npos) << run.output;
}

TEST_F(ProgramScriptTest, TheDemoStudentSignsInThroughTheWebSessionAndReachesTheTabBar) {
    const ProgramRun run = runProgram({"--script", script("signin.txt")});
    EXPECT_EQ(run.status, 0) << run.output;
    const auto screen = run.output.rfind("> screen");
    ASSERT_NE(screen, std::string::npos) << run.output;
    // The jobs tab is selected; the elements of the feed above it come first.
    EXPECT_NE(run.output.find("] Jobs*  [", screen), std::string::npos)
        << run.output;
    EXPECT_EQ(platform.server().requests("/oauth2/v1/token").size(), 1u) << run.output;
}

// A phone's keyboard capitalises the address: the platform finds her account all the same.
TEST_F(ProgramScriptTest, TheDemoStudentSignsInWithHerAddressInCapitals) {
    const ProgramRun run = runProgram({"--script", script("signin-capitals.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(programtest::lastScreen(run).find("] Jobs*  ["), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("We couldn't find an account with this e-mail address."), std::string::npos) << run.output;
}

TEST_F(ProgramScriptTest, ALinkAtLaunchTakesTheSignedInStudentToItsTab) {
    // The first run signs in and leaves the token in this home; the second opens with the link.
    ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);
    const ProgramRun run = runProgram({"--url", "kestrova://action?type=saved", "--script", script("launch-link.txt")});
    EXPECT_EQ(run.status, 0) << run.output;
    const auto screen = run.output.rfind("> screen");
    ASSERT_NE(screen, std::string::npos) << run.output;
    // The tab's own content is numbered before the tab bar.
    const auto tabs = run.output.find("Tabs:  ", screen);
    ASSERT_NE(tabs, std::string::npos) << run.output;
    const std::string tabBar = run.output.substr(tabs, run.output.find('\n', tabs) - tabs);
    EXPECT_NE(tabBar.find("] My jobs*"), std::string::npos) << tabBar;
    EXPECT_EQ(tabBar.find("] Jobs*"), std::string::npos) << tabBar;
}

// Signed out, a link waits on the landing screen through the sign-in, whose own redirect comes back
// on the app's scheme too: once she is in, the latest link (the event, not the launch link) shows.
TEST_F(ProgramScriptTest, ALinkOpenedWhileSignedOutShowsItsScreenOnceTheStudentSignsIn) {
    const ProgramRun run =
        runProgram({"--url", "kestrova://action?type=saved", "--script", script("signed-out-link.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("The link kestrova://action?type=saved opened in the app."), std::string::npos)
        << run.output;
    const auto event = programtest::printedAfter(run, "screen");
    EXPECT_NE(event.find("About this event"), std::string::npos) << event;
    // Under it, the tabs as a sign-in leaves them: the launch link was replaced by the event's.
    const auto tabs = programtest::lastScreen(run);
    EXPECT_NE(tabs.find("] Jobs*"), std::string::npos) << tabs;
    EXPECT_EQ(platform.server().requests("/oauth2/v1/token").size(), 1u) << run.output;
}

TEST_F(ProgramScriptTest, AFailingCommandStopsTheScriptWithAnErrorStatus) {
    const ProgramRun run = runProgram({"--script", script("fails.txt")});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("! line 2: tap nothing_with_this_name"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("never reached"), std::string::npos) << run.output;
}

// Run as a person would, without what its test prepares, a script that needs it says so at once
// instead of waiting for a screen that will not come.
TEST_F(ProgramScriptTest, AScriptThatNeedsWhatItsTestSetsUpStopsAtOnceNamingIt) {
    const ProgramRun run = runProgram({"--script", script("apply.txt")}, std::chrono::seconds(240), false);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("needs what its test sets up"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  - a PDF at \"$KESTROVA_HOME/Camille Roussel CV.pdf\"\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("  - the demo student without a resume"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("KESTROVA_SCRIPT_NEEDS_MET=1"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("> "), std::string::npos) << "no command ran\n" << run.output;
    EXPECT_TRUE(platform.server().requests("/oauth2/v1/token").empty());

    // A script that needs nothing runs as it is.
    EXPECT_EQ(runProgram({"--script", script("start.txt")}, std::chrono::seconds(240), false).status, 0);
}

// The script the README teaches, as it stands there, runs on a fresh installation.
TEST_F(ProgramScriptTest, TheReadmesExampleScriptRuns) {
    std::ifstream readme(std::string(KESTROVA_TEST_DATA_DIR) + "/../../../README.md");
    ASSERT_TRUE(readme);
    std::string line, example;
    bool inClocks = false;
    while (std::getline(readme, line)) {
        if (line.rfind("- Two clocks.", 0) == 0) inClocks = true;
        if (!inClocks) continue;
        if (line.rfind("      ", 0) == 0)
            example += line.substr(6) + "\n";
        else if (!example.empty() && !line.empty())
            break;
    }
    ASSERT_NE(example.find("wait-for"), std::string::npos) << example;
    const auto file = platform.home() / "example.txt";
    std::ofstream(file) << example;
    const ProgramRun run = runProgram({"--script", file.string()}, std::chrono::seconds(240), false);
    EXPECT_EQ(run.status, 0) << example << run.output;
}

TEST_F(ProgramScriptTest, AnUnknownArgumentIsRefused) {
    const ProgramRun run = runProgram({"--no-such-option"});
    EXPECT_EQ(run.status, 2);
}

}  // namespace
