// Forms on a server that answers late, through the built program: a try is held by the server while
// the script waits out most of the time-out, then cut, as the time-out would end it. No form holds
// her past one time-out: the profile form opened again while the save is on its way, and the
// sign-up, which has no way back but lets her go on to the sign-in.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using nlohmann::json;
using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

constexpr const char* kSignUp = "/kestrova.mobile.v1/MobileService/SignUp";
// Counted by the test when the script reports that the app's clock has passed the time-out: each
// held try is let go (cut) then. No request of the app goes there.
constexpr const char* kTimeOutPassed = "/_test/time-out-passed";

class SlowFormsScriptTest : public testsupport::PlatformServerTest {
protected:
    // Runs the script, letting the server's held tries to `path` go (cut), one at each "report"
    // line, once the try has reached the server.
    ProgramRun runLettingHeldTriesGo(const char* name, const char* path) {
        auto& server = platform.server();
        std::size_t waited = 0;
        return runProgram({"--script", script(name)}, std::chrono::seconds(240), true, [&server, &waited, path](const std::string& line) {
            if (line.rfind("report ", 0) != 0) return;
            EXPECT_TRUE(server.waitForArrivals(path, ++waited, std::chrono::seconds(30))) << "no try held";
            server.countArrival(kTimeOutPassed);
        });
    }
    std::vector<json> bodies(const char* path) {
        std::vector<json> found;
        for (const auto& request : platform.server().requests(path)) found.push_back(json::parse(request.body));
        return found;
    }
};

// Her first name's save waits out a time-out, then its last try is cut, the server acting on
// neither. The form opened again while it is on its way lets her go, then starts from her new first
// name, which her next save sends with her new last name.
TEST_F(SlowFormsScriptTest, AProfileFormOpenedWhileASlowSaveIsOnItsWayStartsFromThatSave) {
    for (int held = 0; held < 2; ++held) {
        platform.server().injectFault(
            {.path = programtest::kUpdateProfile, .cutConnection = true, .holdUntil = platformserver::Fault::Hold{kTimeOutPassed, 1}});
    }
    const ProgramRun run = runLettingHeldTriesGo("slow-profile-form-reopened.txt", programtest::kUpdateProfile);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto reopened = programtest::printedAfter(run, "screen");
    EXPECT_NE(reopened.find("First name: \"Camille\""), std::string::npos) << "opened on the profile as it stood\n" << reopened;
    EXPECT_NE(reopened.find("< Back"), std::string::npos) << "the save waited out a time-out already\n" << reopened;
    const auto afterTheSave = programtest::printedAfter(run, "screen", run.output.find("> alert OK"));
    EXPECT_NE(afterTheSave.find("First name: \"Jeanne-Marie\""), std::string::npos) << "her change\n" << afterTheSave;
    const auto sent = bodies(programtest::kUpdateProfile);
    ASSERT_EQ(sent.size(), 3u) << run.output;
    EXPECT_EQ(sent[2]["first_name"], "Jeanne-Marie") << "her earlier change is not undone";
    EXPECT_EQ(sent[2]["last_name"], "Roussel-Vidal");
    EXPECT_EQ(run.output.find(programtest::kTechnicalError), std::string::npos) << run.output;
}

// The creation's first try waits out a time-out; the platform acts on the last, whose answer is
// lost. She is told her account may have been created, the form says it may still be on its way and
// leads her on to the sign-in on its address, and signing in with her password finds the account.
TEST_F(SlowFormsScriptTest, ASlowSignUpLetsHerGoOnToSignInWhichFindsTheAccount) {
    constexpr const char* kEmail = "lente.etudiante@ec-nantes.test";
    platform.server().injectFault(
        {.path = kSignUp, .cutConnection = true, .holdUntil = platformserver::Fault::Hold{kTimeOutPassed, 1}});
    platform.server().injectFault({.path = kSignUp, .actsAfterCut = true});
    const ProgramRun run = runLettingHeldTriesGo("slow-signup.txt", kSignUp);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("may not have been saved"), std::string::npos) << "told as her account\n" << run.output;
    const auto form = programtest::printedAfter(run, "screen", run.output.find("> alert OK"));
    EXPECT_NE(form.find(std::string("your account for ") + kEmail + " may still be on its way"), std::string::npos) << form;
    const auto signIn = programtest::printedAfter(run, "screen", run.output.find("> tap \"Log in\""));
    EXPECT_NE(signIn.find(kEmail), std::string::npos) << "the address she typed\n" << signIn;
    EXPECT_NE(programtest::lastScreen(run).find(kEmail), std::string::npos) << "her account, to confirm\n" << programtest::lastScreen(run);
    EXPECT_EQ(platform.server().requests(kSignUp).size(), 2u) << "a try that waited out the time-out leaves one more";
}

// The creation's first try waits out a time-out; the platform makes the account only with its last
// try, held until she was refused meanwhile: the sign-in she went on to finds no account yet, and
// says it may not exist yet. The creation's late answer then takes her on to confirm her address.
TEST_F(SlowFormsScriptTest, ASignInRefusedWhileTheSlowSignUpIsOnItsWaySaysTheAccountMayNotExistYet) {
    constexpr const char* kEmail = "patiente.etudiante@ec-nantes.test";
    platform.server().injectFault(
        {.path = kSignUp, .cutConnection = true, .holdUntil = platformserver::Fault::Hold{kTimeOutPassed, 1}});
    platform.server().injectFault({.path = kSignUp, .holdUntil = platformserver::Fault::Hold{kTimeOutPassed, 1}});
    const ProgramRun run = runLettingHeldTriesGo("slow-signup-refused-meanwhile.txt", kSignUp);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto form = programtest::printedAfter(run, "screen", run.output.find("> report first-try-waited"));
    EXPECT_NE(form.find(std::string("your account for ") + kEmail + " may still be on its way"), std::string::npos) << form;
    const auto refused = programtest::printedAfter(run, "screen", run.output.find("> tap Cancel"));
    EXPECT_NE(refused.find("Your account may not exist yet: the platform may still be creating it. Try again in a moment."),
              std::string::npos)
        << refused;
    EXPECT_EQ(refused.find("We couldn't find an account"), std::string::npos) << refused;
    EXPECT_NE(programtest::lastScreen(run).find(kEmail), std::string::npos) << "her account, to confirm\n" << programtest::lastScreen(run);
    EXPECT_EQ(platform.server().requests(kSignUp).size(), 2u);
    EXPECT_EQ(run.output.find(programtest::kTechnicalError), std::string::npos) << run.output;
}

}  // namespace
