// A sign-up retried after its web session failed, end to end: once the account exists, the form
// shows what it was created with, locked and explained, with no way back to change it, and the
// retry goes on with those details.
#include <chrono>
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

class SignUpRetryScriptTest : public testsupport::PlatformServerTest {};

TEST_F(SignUpRetryScriptTest, TheCreatedAccountsDetailsAreShownLockedAndTheRetryKeepsThem) {
    const ProgramRun run = runProgram({"--script", script("signup-retry-locked.txt")});
    ASSERT_EQ(run.status, 0) << run.output;

    // The form after the failed web session, as the script printed it.
    const auto failed = programtest::printedAfter(run, "screen");
    EXPECT_NE(failed.find("Something went wrong. Please try again."), std::string::npos) << failed;
    EXPECT_NE(failed.find(
                  "Your account for verrou.etudiante@ec-nantes.test has been created with these details, which can no "
                  "longer be changed."),
              std::string::npos)
        << failed;
    EXPECT_EQ(failed.find("] < "), std::string::npos) << "no way back\n" << failed;

    const auto signUps = platform.server().requests("/kestrova.mobile.v1/MobileService/SignUp");
    ASSERT_EQ(signUps.size(), 1u) << run.output;
    const auto body = nlohmann::json::parse(signUps[0].body);
    EXPECT_EQ(body["first_name"], "Inès");
    EXPECT_EQ(body["email"], "verrou.etudiante@ec-nantes.test");
    const auto webSessions = platform.server().requests("/api/mobile/v3/token_to_session");
    ASSERT_EQ(webSessions.size(), 2u);
    EXPECT_EQ(webSessions[1].status, 423) << "the retry went on to the new address's confirmation";
    EXPECT_NE(programtest::lastScreen(run).find("verrou.etudiante@ec-nantes.test"), std::string::npos)
        << programtest::lastScreen(run);
}

// The creation is held on the platform for the whole run: the student's "back" meets a form with
// no way back, and the run stops there.
TEST_F(SignUpRetryScriptTest, ThereIsNoWayBackWhileCreateMyAccountRuns) {
    testsupport::HeldAnswer signUp(platform.server(), {.path = "/kestrova.mobile.v1/MobileService/SignUp"});
    const ProgramRun run = runProgram({"--script", script("signup-back-while-creating.txt")});
    EXPECT_NE(run.status, 0) << "the way back was taken\n" << run.output;
    EXPECT_NE(run.output.find("There is no back button on screen"), std::string::npos) << run.output;
    const auto creating = programtest::printedAfter(run, "tap signup_profil_button_title");
    ASSERT_FALSE(creating.empty()) << run.output;
    EXPECT_EQ(creating.find("] < "), std::string::npos) << creating;
    EXPECT_NE(creating.find("Tell us about you"), std::string::npos) << "still the profile form\n" << creating;
}

// She quits while the platform holds her sign-up; it creates the account once the program is gone,
// and a sign-up of the same address would now be refused as taken. The next start tells her that
// her account may have been created and how to reach it.
TEST_F(SignUpRetryScriptTest, ASignUpWithoutItsAnswerWhenSheQuitsIsToldAtTheNextLaunch) {
    constexpr const char* kSignUp = "/kestrova.mobile.v1/MobileService/SignUp";
    constexpr const char* kRelease = "/_signup/release";
    const ProgramRun run = programtest::runWithHeld(
        platform.server(), {"--script", script("signup-held-then-quit.txt")},
        {.path = kSignUp, .holdUntil = platformserver::Fault::Hold{kRelease, 1}}, "/_signup/held");
    ASSERT_EQ(run.status, 0) << run.output;
    platform.server().countArrival(kRelease);
    ASSERT_TRUE(platform.server().waitForAnswers(kSignUp, 1, std::chrono::minutes(3)));
    const auto signUps = platform.server().requests(kSignUp);
    ASSERT_EQ(signUps.size(), 1u);
    EXPECT_EQ(signUps[0].status, 200) << "the platform did not create the account";

    const ProgramRun relaunch = runProgram({"--script", script("relaunch-told-signed-out.txt")});
    ASSERT_EQ(relaunch.status, 0) << "she was not told\n" << relaunch.output;
    const auto told = programtest::printedAfter(relaunch, "screen");
    EXPECT_NE(told.find("Your account may have been created before the app closed. If your e-mail address is said to be "
                        "already used, log in with it and the password you chose."),
              std::string::npos)
        << told;
    EXPECT_EQ(programtest::lastScreen(relaunch).find("=== alert"), std::string::npos) << "told more than once\n"
                                                                                    << relaunch.output;
}

}  // namespace
