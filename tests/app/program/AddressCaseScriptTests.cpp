// An address names one account in whatever case she types it, through the built program: the demo
// student with the capitals a phone's keyboard gives, and a student signed up with capitals who
// signs in in lower case.
#include <fstream>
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

// Looked for as an absence, so it has to match the program's wording exactly: if the wording
// changed, the check would pass without proving anything.
constexpr const char* kNotFound = "We couldn't find an account with this e-mail address.";

using AddressCaseScriptTest = testsupport::PlatformServerTest;

// Absence of the error is not enough, as a run could stop short of both outcomes; the Jobs text on
// the last screen shows that she got in.
TEST_F(AddressCaseScriptTest, TheDemoStudentSignsInWithHerAddressInCapitals) {
    const ProgramRun run = runProgram({"--script", script("signin-capitals.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    // The match includes the brackets, the asterisk and the two spaces, so it depends on the exact
    // layout of the printed screen.
    EXPECT_NE(programtest::lastScreen(run).find("] Jobs*  ["), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(kNotFound), std::string::npos) << run.output;
}

// The account is created over HTTP with capitals in the address, then the program signs in through
// its script, so the two spellings meet on the platform.
TEST_F(AddressCaseScriptTest, SignedUpWithCapitalsSheSignsInInLowerCase) {
    // The sign-up the profile form sends, with the program's own client.
    std::ifstream seed(std::string(KESTROVA_TEST_DATA_DIR) + "/../../../tools/platform-server/seed/config.json");
    const auto config = nlohmann::json::parse(seed);
    // Starts as null and stays null when no client is marked staging. If several were, the last
    // would be kept.
    nlohmann::json staging;
    for (const auto& client : config.at("oauth_clients")) {
        if (client.at("environment") == "staging") staging = client;
    }
    // Has to come before the request is built, since at() on a null value throws.
    ASSERT_FALSE(staging.is_null());
    httplib::Client client("127.0.0.1", platform.server().port());
    // Sent straight to the platform without running the program's form, so the spelling with
    // capitals is certain to be what arrives. The client id and secret come from the seed the test
    // reads, not from literals here.
    const auto created = client.Post("/kestrova.mobile.v1/MobileService/SignUp",
                                     nlohmann::json{{"email", "Zoe.Mercier@ec-nantes.test"},
                                                    {"password", "Zoe-Mercier-Student-2026"},
                                                    {"first_name", "Zoé"},
                                                    {"last_name", "Mercier"},
                                                    {"year_of_graduation", 2027},
                                                    {"terms_of_service", "1"},
                                                    {"school_id", "ecole-centrale-nantes"},
                                                    {"course_ids", nlohmann::json::array()},
                                                    {"curriculum_ids", nlohmann::json::array()},
                                                    {"study_level_id", "5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c04"},
                                                    {"connect_key", staging.at("client_id")},
                                                    {"connect_secret", staging.at("client_secret")}}
                                         .dump(),
                                     "application/json");
    // An empty result means no answer came, and reading its status would then be invalid.
    ASSERT_TRUE(created);
    ASSERT_EQ(created->status, 200) << created->body;

    const ProgramRun run = runProgram({"--script", script("signin-lower-case-after-signup.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    // The search is case-sensitive: a screen showing "Zoe.Mercier@ec-nantes.test", as signed up,
    // would fail. The screen must show the lower-case form used at sign-in.
    EXPECT_NE(programtest::lastScreen(run).find("zoe.mercier@ec-nantes.test"), std::string::npos)
        << "the address as she typed it\n" << programtest::lastScreen(run);
    // Searched in the whole output, so a refusal shown on the way counts even if the last screen
    // is right.
    EXPECT_EQ(run.output.find("Wrong e-mail or password."), std::string::npos) << run.output;
}

}  // namespace
