// Account creation from the landing screen, end to end: the e-mail road through the tutorial, the
// school search, the credentials and the profile form, confirmed through the platform's admin path;
// and a career-centre school's single sign-on, which completes the account on the platform.
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

// Each test runs the program to its end with a script and requires exit status 0, then judges the
// run from two sides: the screens it printed, and the requests the platform recorded, looked up by
// path. The second side shows what was really sent, which a screen alone cannot.
class AccountCreationScriptTest : public testsupport::PlatformServerTest {
protected:
    // Calls the platform directly, outside the program under test, on the port the fixture's
    // server listens on. The result is empty when no answer came, so a caller has to test it
    // before reading the status or body.
    httplib::Result post(const std::string& path, const nlohmann::json& body) {
        httplib::Client client("127.0.0.1", platform.server().port());
        return client.Post(path, body.dump(), "application/json");
    }
};

TEST_F(AccountCreationScriptTest, ANewStudentCreatesAnAccountAndConfirmsItsAddress) {
    const ProgramRun created = runProgram({"--script", script("signup-create.txt")});
    ASSERT_EQ(created.status, 0) << created.output;
    EXPECT_NE(programtest::lastScreen(created).find("nouvel.etudiant@ec-nantes.test"), std::string::npos)
        << "the validation screen names the new address\n" << programtest::lastScreen(created);

    // The script may cause several searches, so the last one is compared; it must exist before
    // back() is called. A body without a name reads as an empty string and fails the comparison
    // instead of throwing.
    const auto searches = platform.server().requests("/kestrova.mobile.v1/MobileService/SearchSchools");
    ASSERT_FALSE(searches.empty());
    EXPECT_EQ(nlohmann::json::parse(searches.back().body).value("name", ""), "Centrale");
    const auto signUps = platform.server().requests("/kestrova.mobile.v1/MobileService/SignUp");
    // Exactly one, because a repeated SignUp would be a fault in itself and because the checks
    // below read index 0.
    ASSERT_EQ(signUps.size(), 1u);
    EXPECT_EQ(signUps[0].status, 200) << signUps[0].body;
    const auto body = nlohmann::json::parse(signUps[0].body);
    EXPECT_EQ(body["school_id"], "ecole-centrale-nantes-career-centre");
    EXPECT_EQ(body["first_name"], "Zoé");
    EXPECT_EQ(body["year_of_graduation"], 2027);
    EXPECT_EQ(body["course_ids"].size(), 1u);
    // The value is the string "1"; the JSON number 1 would not compare equal.
    EXPECT_EQ(body["terms_of_service"], "1");

    // The run leaves the address unconfirmed, so the test confirms it here and reads the resulting
    // state from the answer.
    const auto confirmed = post("/_admin/accounts/confirm", {{"email", "nouvel.etudiant@ec-nantes.test"}});
    ASSERT_TRUE(confirmed);
    ASSERT_EQ(confirmed->status, 200);
    EXPECT_EQ(nlohmann::json::parse(confirmed->body)["state"], "active");
}

// The web session after the creation fails once: the retry goes on from it and the account is
// created once (a second SignUp would be refused, the address being taken by then).
TEST_F(AccountCreationScriptTest, ARetryAfterTheCreationGoesOnFromTheStepThatFailed) {
    const ProgramRun run = runProgram({"--script", script("signup-retry.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto signUps = platform.server().requests("/kestrova.mobile.v1/MobileService/SignUp");
    ASSERT_EQ(signUps.size(), 1u) << run.output;
    EXPECT_EQ(signUps[0].status, 200);
    // The two entries are read in order: the failed call (500), then the retry's. The retry is
    // still refused, with 423, yet the run ends with status 0 on a screen naming the address.
    const auto webSessions = platform.server().requests("/api/mobile/v3/token_to_session");
    ASSERT_EQ(webSessions.size(), 2u);
    EXPECT_EQ(webSessions[0].status, 500);
    EXPECT_EQ(webSessions[1].status, 423) << "the new address waits for its confirmation";
    // The whole output is searched, so the message is caught even if a later screen replaced it.
    EXPECT_EQ(run.output.find("This e-mail address is already used by another account."), std::string::npos) << run.output;
    EXPECT_NE(programtest::lastScreen(run).find("reprise.etudiante@ec-nantes.test"), std::string::npos) << programtest::lastScreen(run);
}

TEST_F(AccountCreationScriptTest, ACareerCentreWithSingleSignOnCompletesTheAccountOfItsStudent) {
    const ProgramRun run = runProgram({"--script", script("signup-sso.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto sessions = platform.server().requests("/api/mobile/v3/session");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].status, 200) << sessions[0].body;
    const auto profiles = platform.server().requests("/kestrova.mobile.v1/MobileService/GetProfile");
    // The profile may be read more than once, and the last read counts: it is the one that has to
    // succeed.
    ASSERT_FALSE(profiles.empty());
    EXPECT_EQ(profiles.back().status, 200) << "the completed profile decodes and signs the student in";
    // This road must not touch SignUp at all; the account is completed through the single session
    // call checked above.
    EXPECT_TRUE(platform.server().requests("/kestrova.mobile.v1/MobileService/SignUp").empty());
    EXPECT_NE(programtest::lastScreen(run).find("What is your goal right now?"), std::string::npos)
        << "onboarding follows the new account\n" << programtest::lastScreen(run);
}

}  // namespace
