// What is presented on the roads that reach it beside the screens' own buttons: links arriving while
// a sheet or an alert is up, an answer landing while a browser is up, a flow that presents after a
// check with the server, and the push-permission offer taken down by a link; each as a student
// meets it in the built program.
#include <string>

#include <gtest/gtest.h>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"
#include "tools/platform-server/PlatformServer.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

class PresentationRoadsScriptTest : public testsupport::PlatformServerTest {};

constexpr const char* kOffer = "Don't miss a thing";

TEST_F(PresentationRoadsScriptTest, TheFiltersSheetTakenDownByAnOnlineTestLinkOpensAgain) {
    const ProgramRun run = runProgram({"--script", script("roads-test-link-over-filters.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto filters = programtest::lastScreen(run);
    EXPECT_NE(filters.find("See the results"), std::string::npos) << filters;
}

TEST_F(PresentationRoadsScriptTest, ALinkToTheProfileOverTheFiltersSheetShowsTheProfileInFront) {
    const ProgramRun run = runProgram({"--script", script("roads-link-over-filters.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto profile = programtest::lastScreen(run);
    EXPECT_EQ(profile.find("=== sheet ==="), std::string::npos) << profile;
    EXPECT_EQ(profile.find("See the results"), std::string::npos) << profile;
}

TEST_F(PresentationRoadsScriptTest, TheSchoolsRefusalShowsOverTheBrowserOpenedWhileItWasOnItsWay) {
    const ProgramRun run = programtest::runWithHeld(
        platform.server(), {"--script", script("roads-refusal-over-browser.txt")},
        {.path = "/kestrova.mobile.v1/MobileService/SetTalentStatus",
         .holdUntil = platformserver::Fault::Hold{"/en/about/terms-for-members", 1}},
        "/logos/schools/talent-status-held.png");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto refusal = programtest::printedAfter(run, "screen");
    EXPECT_NE(refusal.find("Your school does not allow shortlist offers for its students."), std::string::npos)
        << refusal;
    const auto profile = programtest::lastScreen(run);
    EXPECT_NE(profile.find("Shortlist offers: [ ]"), std::string::npos) << profile;
}

TEST_F(PresentationRoadsScriptTest, AnOnlineTestLeftForTheFeedWhileItsSignInIsCheckedEndsWithoutOpeningOverTheTabs) {
    const ProgramRun run = programtest::runWithHeld(
        platform.server(), {"--script", script("roads-test-link-then-feed.txt")},
        {.path = "/oauth2/v1/introspection",
         .holdUntil = platformserver::Fault::Hold{"/kestrova.mobile.v1/MobileService/GetAdFeed", 1}},
        "/logos/schools/scope-check-held.png");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto tabs = programtest::lastScreen(run);
    EXPECT_EQ(tabs.find("=== browser ==="), std::string::npos) << tabs;
    EXPECT_NE(tabs.find("Jobs*"), std::string::npos) << tabs;
}

TEST_F(PresentationRoadsScriptTest, ThePushPermissionOfferTakenDownByALinkIsOfferedAgain) {
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    const ProgramRun run = runProgram({"--script", script("roads-offer-after-link.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    // The same offer both times.
    const auto first = programtest::printedAfter(run, "screen");
    const auto again = programtest::lastScreen(run);
    EXPECT_NE(first.find(kOffer), std::string::npos) << first;
    EXPECT_NE(again.find(kOffer), std::string::npos) << again;
}

}  // namespace
