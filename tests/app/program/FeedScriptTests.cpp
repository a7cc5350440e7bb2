// The home feed end to end: the built program signs the demo student in, saves and dismisses
// job cards by swiping and pulls the feed to refresh, against a fresh local platform.
#include <string>

#include <gtest/gtest.h>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

constexpr const char* kGetAdFeed = "/kestrova.mobile.v1/MobileService/GetAdFeed";

class FeedScriptTest : public testsupport::PlatformServerTest {};

TEST_F(FeedScriptTest, TheFeedSavesAndDismissesBySwipeAndRefreshes) {
    const auto run = programtest::runProgram({"--script", programtest::script("feed.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/SaveJobAd").size(), 1u) << run.output;
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/DismissJobAd").size(), 1u) << run.output;
    EXPECT_EQ(platform.server().requests(kGetAdFeed).size(), 2u) << "the first page, then the refresh";
    EXPECT_NE(programtest::lastScreen(run).find("Jobs*"), std::string::npos) << run.output;
}

}  // namespace
