// What a screen shows of a student's action once it ended, end to end: an application that fails
// after its screen was left, a sign-up form while it is sent, a profile edit that half succeeded.
#include <chrono>
#include <future>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/HeldAnswer.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

constexpr const char* kFailedText = "Something went wrong. Please try again.";
// A refused application told where she is names itself and where to apply again.
constexpr const char* kApplicationRefused = "Your last application could not be sent. Open the offer to apply again.";

class ScreensOutcomeScriptTest : public testsupport::PlatformServerTest {};

TEST_F(ScreensOutcomeScriptTest, AnApplicationThatFailsAfterItsScreenWasLeftIsToldWhereTheStudentIs) {
    // Refused only once the student is on her saved jobs: the application screen is long gone.
    platform.server().injectFault(
        {.path = "/kestrova.mobile.v2/MobileService/FastApply",
         .status = 500,
         .holdUntil = platformserver::Fault::Hold{"/kestrova.mobile.v1/MobileService/ListSavedJobAds", 1}});
    const ProgramRun run = runProgram({"--script", script("screens-apply-fails-elsewhere.txt")});
    ASSERT_EQ(run.status, 0) << run.output;

    const auto told = programtest::printedAfter(run, "screen");
    EXPECT_NE(told.find(kApplicationRefused), std::string::npos) << told;
    EXPECT_NE(told.find("OK"), std::string::npos) << told;
    const auto after = programtest::lastScreen(run);
    EXPECT_EQ(after.find(kApplicationRefused), std::string::npos) << after;
    EXPECT_NE(after.find("Associate Financial audit"), std::string::npos) << "still on the saved jobs\n" << after;
    const auto applications = platform.server().requests("/kestrova.mobile.v2/MobileService/FastApply");
    ASSERT_EQ(applications.size(), 1u);
    EXPECT_EQ(applications[0].status, 500);
}

// The same failure, then an event link: the app's own alert is not the saved jobs' to take away.
TEST_F(ScreensOutcomeScriptTest, TheFailedApplicationsAlertStaysUpOverTheScreenALinkOpens) {
    platform.server().injectFault(
        {.path = "/kestrova.mobile.v2/MobileService/FastApply",
         .status = 500,
         .holdUntil = platformserver::Fault::Hold{"/kestrova.mobile.v1/MobileService/ListSavedJobAds", 1}});
    const ProgramRun run = runProgram({"--script", script("screens-apply-fails-then-link.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto linked = programtest::printedAfter(run, "screen");
    EXPECT_NE(linked.find(kApplicationRefused), std::string::npos) << "the alert went with the saved jobs\n" << linked;
    const auto answered = programtest::lastScreen(run);
    EXPECT_EQ(answered.find(kApplicationRefused), std::string::npos) << answered;
    EXPECT_NE(answered.find("About this event"), std::string::npos) << answered;
}

// Each save is held, then refused once the script reports that the student left its screen: the
// screen's banner has nobody to show it, and she is told where she is.
TEST_F(ScreensOutcomeScriptTest, ARefusalThatLandsAfterItsScreenWasLeftIsToldWhereTheStudentIs) {
    struct Case {
        const char* left;  // the script's report once she has left the screen
        const char* path;
        int status;
        const char* release;  // a path nobody calls: its arrival lets the refusal go
        const char* told;
    };
    const Case cases[] = {
        {"languages-left", "/kestrova.mobile.v1/MobileService/SetLanguages", 500, "/_screens/languages-refusal",
         "Your languages could not be saved. Please try again."},
        {"criteria-left", "/kestrova.mobile.v1/MobileService/SetSearchCriteria", 500, "/_screens/criteria-refusal",
         "Your job search criteria could not be saved. Please try again."},
        {"profile-left", "/kestrova.mobile.v1/MobileService/SetTalentStatus", 403, "/_screens/optin-refusal",
         "Your school does not allow shortlist offers for its students."},
        {"offer-left", "/kestrova.mobile.v1/MobileService/AcceptShortlist", 500, "/_screens/answer-refusal",
         "Your answer to the shortlist offer could not be sent. Please try again."},
    };
    auto& server = platform.server();
    for (const auto& c : cases) {
        server.injectFault(
            {.path = c.path, .status = c.status, .body = "{}", .holdUntil = platformserver::Fault::Hold{c.release, 1}});
    }
    const ProgramRun run = runProgram({"--script", script("screens-refusals-after-leaving.txt")},
                                      std::chrono::seconds(240), true, [&](const std::string& line) {
                                          for (const auto& c : cases) {
                                              if (line.rfind(std::string("report ") + c.left + ":", 0) != 0) continue;
                                              // Let go only once it is held: a release that came first would hold it for good.
                                              if (server.waitForHeld(c.release, 1, std::chrono::seconds(30)))
                                                  server.countArrival(c.release);
                                          }
                                      });
    ASSERT_EQ(run.status, 0) << run.output;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        const auto told = programtest::printedAfter(run, "screen", run.output.find(std::string("> report ") + c.left));
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        const auto sent = server.requests(c.path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].status, c.status);
    }
    const auto tabs = programtest::lastScreen(run);
    EXPECT_EQ(tabs.find("=== alert"), std::string::npos) << tabs;
}

// The creation is held for the whole run: the year the student tries to change while it runs is
// refused, and the run stops there.
TEST_F(ScreensOutcomeScriptTest, TheGraduationYearCannotChangeWhileTheAccountIsBeingCreated) {
    testsupport::HeldAnswer signUp(platform.server(), {.path = "/kestrova.mobile.v1/MobileService/SignUp"});
    const ProgramRun run = runProgram({"--script", script("screens-signup-year-while-creating.txt")});
    EXPECT_NE(run.status, 0) << "the year was changed\n" << run.output;
    EXPECT_NE(run.output.find("is disabled and cannot be tapped"), std::string::npos) << run.output;
    const auto creating = programtest::printedAfter(run, "tap signup_profil_button_title");
    EXPECT_NE(creating.find("(2027) [disabled]"), std::string::npos) << creating;
    // What was sent is in the server's log once the held call is let go.
    ASSERT_TRUE(signUp.release());
    ASSERT_TRUE(platform.server().waitForAnswers("/kestrova.mobile.v1/MobileService/SignUp", 1, std::chrono::seconds(30)));
    const auto signUps = platform.server().requests("/kestrova.mobile.v1/MobileService/SignUp");
    ASSERT_EQ(signUps.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(signUps[0].body)["year_of_graduation"], 2027);
}

// Each of the edit form's two calls fails once, answered only after the other was: the form says
// it failed and keeps what was typed, while the profile shown next, and the form opened again,
// hold what the server kept.
TEST_F(ScreensOutcomeScriptTest, AHalfSavedProfileEditShowsWhatTheServerKept) {
    constexpr const char* kNames = "/kestrova.mobile.v1/MobileService/UpdateProfile";
    constexpr const char* kLevel = "/kestrova.mobile.v2/MobileService/UpdateUserStudyLevel";
    // Paths nobody calls: the test counts an arrival on one to let its refusal go.
    constexpr const char* kLevelRefusal = "/_screens/level-refusal";
    constexpr const char* kNamesRefusal = "/_screens/names-refusal";
    platform.server().injectFault({.path = kLevel, .status = 500, .body = "{}", .holdUntil = platformserver::Fault::Hold{kLevelRefusal, 1}});
    platform.server().injectFault(
        {.path = kNames, .skip = 1, .status = 500, .body = "{}", .holdUntil = platformserver::Fault::Hold{kNamesRefusal, 1}});
    auto running = std::async(std::launch::async, [] { return runProgram({"--script", script("screens-profile-half-saved.txt")}); });
    // Each refusal goes once the same save's other call has been answered.
    const auto refuseOnceAnswered = [&](const char* refusal, const char* other, std::size_t answers) {
        const bool held = platform.server().waitForHeld(refusal, 1, std::chrono::minutes(3));
        EXPECT_TRUE(held) << refusal;
        EXPECT_TRUE(platform.server().waitForAnswers(other, answers, std::chrono::seconds(60))) << other;
        if (held) platform.server().countArrival(refusal);
    };
    refuseOnceAnswered(kLevelRefusal, kNames, 1);
    refuseOnceAnswered(kNamesRefusal, kLevel, 2);
    const ProgramRun run = running.get();
    ASSERT_EQ(run.status, 0) << run.output;

    const auto failed = programtest::printedAfter(run, "screen");
    EXPECT_NE(failed.find(kFailedText), std::string::npos) << failed;
    EXPECT_NE(failed.find("Camille-Rose"), std::string::npos) << "the typed name stays\n" << failed;
    EXPECT_NE(failed.find("Master 2"), std::string::npos) << "the picked level stays\n" << failed;
    const auto profile = programtest::printedAfter(run, "screen", run.output.find("> back\n"));
    EXPECT_NE(profile.find("Camille-Rose Roussel"), std::string::npos) << "the saved first name, at once\n" << profile;

    const auto reopened = programtest::lastScreen(run);
    EXPECT_NE(reopened.find("Master 2"), std::string::npos) << "the level the server kept\n" << reopened;
    EXPECT_EQ(reopened.find("Roussel-Vidal"), std::string::npos) << reopened;
    EXPECT_NE(reopened.find("Camille-Rose"), std::string::npos) << reopened;
}

}  // namespace
