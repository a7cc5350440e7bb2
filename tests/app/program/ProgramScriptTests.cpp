// Runs the built program with a script, as CI and a person would, against a local platform server
// started here on a free port with a fresh KESTROVA_HOME, and reads what it printed.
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

TEST_F(ProgramScriptTest, AFailingCommandStopsTheScriptWithAnErrorStatus) {
    const ProgramRun run = runProgram({"--script", script("fails.txt")});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("! line 2: tap nothing_with_this_name"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("never reached"), std::string::npos) << run.output;
}

TEST_F(ProgramScriptTest, AnUnknownArgumentIsRefused) {
    const ProgramRun run = runProgram({"--no-such-option"});
    EXPECT_EQ(run.status, 2);
}

}  // namespace
