// The jobs tab of a student whose search criteria are incomplete, through the built program.
#include <string>

#include <gtest/gtest.h>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

// Runs the built program on a script against the fixture's local platform, then checks both what
// it printed and which calls the server received.
class FeedWallScriptTest : public testsupport::PlatformServerTest {};

TEST_F(FeedWallScriptTest, AStudentWithoutAStartDateSeesTheLockedWallAndItsButton) {
    const ProgramRun run = runProgram({"--script", script("feed-wall.txt")});
    EXPECT_EQ(run.status, 0) << run.output;
    // Both texts are searched from the first printed screen on, so output before it cannot satisfy
    // the checks.
    const auto first = run.output.find("> screen");
    ASSERT_NE(first, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Your feed is waiting for you", first), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Complete my search criteria", first), std::string::npos) << run.output;
    // A run that never reached the wall would also make no such call; the text checks above rule
    // that out.
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/GetAdFeed").size(), 0u)
        << "a locked student's feed is never asked for";
}

}  // namespace
