// What the built program presents while something else is presented already, what going back to
// the tabs leaves, and the search filters sheet shown again: each as a student meets it.
#include <string>

#include <gtest/gtest.h>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::occurrences;
using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

// Tests here read a run at two moments, while something is presented and after it has gone. The
// first printed screen or an offset into the output gives the earlier moment, the last screen the
// later one. Faults go in before the run starts, because the platform must already hold the answer
// when the program asks.
class PresentationScriptTest : public testsupport::PlatformServerTest {};

TEST_F(PresentationScriptTest, TheExpiredSessionAlertShowsOverTheFiltersSheetAndLogsOut) {
    const ProgramRun run = runProgram({"--script", script("presented-expired-session.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto alert = programtest::printedAfter(run, "screen");
    EXPECT_NE(alert.find("Your session has expired. Please sign in again."), std::string::npos) << alert;
    const auto landing = programtest::lastScreen(run);
    EXPECT_EQ(landing.find("See the results"), std::string::npos) << "the filters sheet is gone with the session\n"
                                                                  << landing;
    EXPECT_NE(landing.find("Log in"), std::string::npos) << landing;
}

TEST_F(PresentationScriptTest, TheShortlistEnabledSheetShowsOverTheBrowserOpenedWhileTheOptinWasOnItsWay) {
    // The opt-in's answer waits until the browser's page has been requested, so the sheet is bound
    // to arrive with the browser already up.
    platform.server().injectFault({.path = "/kestrova.mobile.v1/MobileService/SetTalentStatus",
                                   .holdUntil = platformserver::Fault::Hold{"/api/auth/orlenna/qz-cookie", 1}});
    const ProgramRun run = runProgram({"--script", script("presented-shortlist-browser.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(programtest::printedAfter(run, "screen").find("Employers can now find you!"), std::string::npos)
        << run.output;
    const auto profile = programtest::lastScreen(run);
    // The switch shows the opt-in was kept once the sheet and the browser were gone.
    EXPECT_NE(profile.find("Shortlist offers: [x]"), std::string::npos) << profile;
}

TEST_F(PresentationScriptTest, ALinkToTheFeedTakesTheResumePreviewDownAndThePreviewOpensAgain) {
    const ProgramRun run = runProgram({"--script", script("presented-link-to-tabs.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    // The link's position divides the output: the preview is read from the start, the tabs from
    // here on.
    const auto link = run.output.find("> open kestrova://action?type=feed");
    ASSERT_NE(link, std::string::npos) << run.output;
    const auto preview = programtest::printedAfter(run, "screen");
    const auto tabs = programtest::printedAfter(run, "screen", link);
    const std::string sheet = "=== sheet ===";
    // Proves the preview was up before the link, without which its absence from the tabs would say
    // nothing.
    EXPECT_NE(preview.find(sheet), std::string::npos) << preview;
    EXPECT_EQ(tabs.find(sheet), std::string::npos) << "the preview is gone from the tabs\n" << tabs;
    EXPECT_EQ(tabs.find("My resume"), std::string::npos) << tabs;
    // Its screen's sheet knows it went: asked again, it shows again.
    const auto again = programtest::lastScreen(run);
    EXPECT_NE(again.find(sheet), std::string::npos) << again;
    EXPECT_NE(again.find("My resume"), std::string::npos) << again;
}

TEST_F(PresentationScriptTest, TheFiltersSheetPulledDownOnAFilterScreenOpensAgainOnItsList) {
    const ProgramRun run = runProgram({"--script", script("presented-filters-restart.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    // Both screens printed after reopening are the list, not the filter screen left behind.
    std::size_t from = 0;
    for (int reopened = 0; reopened < 2; ++reopened) {
        // The search starts at from and lands on the echo of the next "screen" command, whose text
        // is then read from that same position.
        from = run.output.find("> screen", from);
        ASSERT_NE(from, std::string::npos) << run.output;
        const auto shown = programtest::printedAfter(run, "screen", from);
        EXPECT_NE(shown.find("See the results"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Find a place"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Add a city, a region or a country"), std::string::npos) << shown;
        // Steps past the echo just read. With one at 900 the next search starts at 901; left at
        // 900, it would find the same screen and check it twice.
        from += 1;
    }
}

TEST_F(PresentationScriptTest, APlaceChosenAgainFromThePlaceSearchIsListedOnce) {
    const ProgramRun run = runProgram({"--script", script("presented-place-twice.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto last = programtest::lastScreen(run);
    // Counted in the location sheet only: the saved search's offers in Lyon lie under it.
    const auto sheet = last.rfind("=== sheet ===");
    // Must hold before the cut below, as substr throws when given npos.
    ASSERT_NE(sheet, std::string::npos) << last;
    // Exactly one: zero would mean the place was lost, two that choosing it again added a second
    // row.
    EXPECT_EQ(occurrences(last.substr(sheet), "Lyon, France"), 1u) << last;
}

}  // namespace
