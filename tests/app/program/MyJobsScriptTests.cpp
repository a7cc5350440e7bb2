// The my-jobs tab end to end: the signed-in demo student opens "My jobs" and sees the jobs they
// saved, then switches to the ones they applied to.
#include <string>

#include <gtest/gtest.h>

#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

// From the seeded demo student: the first of their saved jobs, and their latest application.
using programtest::kFirstSaved;
constexpr const char* kLatestApplied = "Assistant Management control";

class MyJobsScriptTest : public testsupport::PlatformServerTest {};

TEST_F(MyJobsScriptTest, TheDemoStudentSeesTheSavedThenTheAppliedJobs) {
    const ProgramRun run = runProgram({"--script", script("myjobs.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto saved = run.output.find("> screen", run.output.find("> tap bottom_navigation_saved_item_title"));
    const auto applied = run.output.rfind("> screen");
    ASSERT_NE(saved, std::string::npos) << run.output;
    ASSERT_LT(saved, applied) << run.output;
    const std::string savedScreen = run.output.substr(saved, applied - saved);
    const std::string appliedScreen = run.output.substr(applied);

    EXPECT_NE(savedScreen.find("My jobs*"), std::string::npos) << "the my-jobs tab is selected: " << savedScreen;
    EXPECT_NE(savedScreen.find(kFirstSaved), std::string::npos) << savedScreen;
    EXPECT_NE(appliedScreen.find(kLatestApplied), std::string::npos) << appliedScreen;
    EXPECT_EQ(appliedScreen.find(kFirstSaved), std::string::npos) << "the applied list replaces the saved one";

    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/ListSavedJobAds").size(), 1u);
    ASSERT_EQ(platform.server().requests("/kestrova.mobile.v2/MobileService/ListAppliedPosts").size(), 1u);
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v2/MobileService/ListAppliedPosts")[0].status, 200);
}

}  // namespace
