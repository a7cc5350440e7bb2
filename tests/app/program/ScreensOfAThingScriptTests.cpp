// Every screen of a saved job shows it as the app has it, end to end: an unsave whose every try was
// cut stays her change on My jobs while its outcome is unknown, even when the list is read again;
// and the mark a save puts on the My jobs tab belongs to the student who saved.
#include <string>

#include <gtest/gtest.h>

#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

using programtest::kFirstOffer;
using programtest::kFirstSaved;
using programtest::kSave;
using programtest::kSavedList;
using programtest::kUnsave;
// How the tab bar prints the My jobs tab with its mark.
constexpr const char* kMarkedTab = "My jobs(\xE2\x80\xA2)";

class ScreensOfAThingScriptTest : public testsupport::PlatformServerTest {
protected:
    void SetUp() override { programtest::promptFromTheFeedForEveryone(platform.server()); }
};

TEST_F(ScreensOfAThingScriptTest, ALostUnsaveStaysOffMyJobsAndTheTabsMarkGoesWithTheLogout) {
    const ProgramRun run = runProgram({"--script", script("screens-unsave-lost-then-badge.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(platform.server().requests(kUnsave).size(), 4u) << "the unsave and its three sends again";
    EXPECT_EQ(platform.server().answers(kUnsave), 0u) << "no try reached the server";
    ASSERT_EQ(platform.server().answers(kSave), 2u);
    EXPECT_GE(platform.server().requests(kSavedList).size(), 2u) << "My jobs read its list again";

    const auto myJobs = programtest::printedAfter(run, "screen");
    EXPECT_NE(myJobs.find(kFirstOffer), std::string::npos) << "the save she made is listed\n" << myJobs;
    EXPECT_EQ(myJobs.find(kFirstSaved), std::string::npos) << "her unsave, still unsettled, is left out\n" << myJobs;

    const auto marked = programtest::printedAfter(run, "screen", run.output.find("> screen") + 1);
    EXPECT_NE(marked.find(kMarkedTab), std::string::npos) << "a save from the feed marks the tab\n" << marked;
    const auto nextStudent = programtest::lastScreen(run);
    EXPECT_NE(nextStudent.find("My jobs"), std::string::npos) << nextStudent;
    EXPECT_EQ(nextStudent.find(kMarkedTab), std::string::npos) << "the next student's tab bar carries the mark\n" << nextStudent;
}

}  // namespace
