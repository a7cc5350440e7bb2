// A new account end to end: the platform creates it as the sign-up profile form does, the program
// signs in and lands on the e-mail validation screen, the address is confirmed through the
// platform's admin path as the e-mail's link would, and the program opens signed in.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

constexpr const char* kNewStudent = "lea.fontaine@example.test";

class SignUpScriptTest : public testsupport::PlatformServerTest {
protected:
    // The staging client of the platform's own seed: the one the program signs up with.
    static nlohmann::json stagingClient() {
        std::ifstream seed(std::string(KESTROVA_TEST_DATA_DIR) + "/../../../tools/platform-server/seed/config.json");
        const auto config = nlohmann::json::parse(seed);
        for (const auto& client : config.at("oauth_clients")) {
            if (client.at("environment") == "staging") return client;
        }
        return {};
    }
    httplib::Result post(const std::string& path, const nlohmann::json& body) {
        httplib::Client client("127.0.0.1", platform.server().port());
        return client.Post(path, body.dump(), "application/json");
    }
    // The account the sign-up profile form creates, its address not yet confirmed.
    void createUnconfirmedAccount(const std::string& email = kNewStudent) {
        const auto client = stagingClient();
        ASSERT_FALSE(client.empty());
        const auto created = post("/kestrova.mobile.v1/MobileService/SignUp",
                                  {{"email", email},
                                   {"password", "Lea-Fontaine-Student-2024"},
                                   {"first_name", "Léa"},
                                   {"last_name", "Fontaine"},
                                   {"year_of_graduation", 2027},
                                   {"terms_of_service", "1"},
                                   {"school_id", "universite-de-lyon"},
                                   {"course_ids", nlohmann::json::array()},
                                   {"curriculum_ids", nlohmann::json::array()},
                                   {"study_level_id", "5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c04"},
                                   {"connect_key", client.at("client_id")},
                                   {"connect_secret", client.at("client_secret")}});
        ASSERT_TRUE(created);
        ASSERT_EQ(created->status, 200) << created->body;
    }
};

TEST_F(SignUpScriptTest, ANewAccountConfirmsItsAddressThenSignsIn) {
    createUnconfirmedAccount();
    if (HasFatalFailure()) return;

    const ProgramRun pending = runProgram({"--script", script("signup-confirm.txt")});
    ASSERT_EQ(pending.status, 0) << pending.output;
    const auto validation = programtest::lastScreen(pending);
    EXPECT_NE(validation.find(kNewStudent), std::string::npos) << "the screen shows the address\n" << validation;
    EXPECT_NE(validation.find("The confirmation e-mail is on its way."), std::string::npos) << validation;
    const auto sent = platform.server().requests("/kestrova.mobile.v1/MobileService/SendConfirmationEmail");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().status, 200);

    const auto confirmed = post("/_admin/accounts/confirm", {{"email", kNewStudent}});
    ASSERT_TRUE(confirmed);
    ASSERT_EQ(confirmed->status, 200);

    const ProgramRun signedIn = runProgram({"--script", script("signup-return.txt")});
    EXPECT_EQ(signedIn.status, 0) << signedIn.output;
    EXPECT_NE(programtest::lastScreen(signedIn).find("] Jobs*  ["),
              std::string::npos)
        << signedIn.output;
}

// Signed up with capitals, she signs in typing her address in lower case: the platform finds her
// account, and the screen shows the address as she typed it this time.
TEST_F(SignUpScriptTest, AnAccountSignedUpWithCapitalsSignsInWithItsAddressInLowerCase) {
    createUnconfirmedAccount("Lea.Fontaine@Example.test");
    if (HasFatalFailure()) return;
    const ProgramRun run = runProgram({"--script", script("signup-confirm.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(programtest::lastScreen(run).find(kNewStudent), std::string::npos) << programtest::lastScreen(run);
    EXPECT_EQ(run.output.find("Wrong e-mail or password."), std::string::npos) << run.output;
}

// The confirmation e-mail sent again, carried out before its answer was lost, every later try
// answered 503: the server said nothing more about it, so it is no refusal. She is told once that
// it may not have been saved, and no failure over it.
TEST_F(SignUpScriptTest, AResentConfirmationCarriedOutThenAnswered503TellsNoFailure) {
    createUnconfirmedAccount();
    if (HasFatalFailure()) return;
    constexpr const char* kResend = "/kestrova.mobile.v1/MobileService/SendConfirmationEmail";
    platform.server().injectFault({.path = kResend, .actsAfterCut = true});
    platform.server().injectFault({.path = kResend, .count = 10, .status = 503});

    const ProgramRun run = runProgram({"--script", script("signup-resend-lost-then-503.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<int> statuses;
    for (const auto& request : platform.server().requests(kResend)) statuses.push_back(request.status);
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{0, 503, 503, 503}));
    EXPECT_EQ(run.output.find(programtest::kTechnicalError), std::string::npos) << run.output;
    const auto told = programtest::printedAfter(run, "screen", run.output.find("> wait-for \"it may not have been saved\""));
    EXPECT_NE(told.find("it may not have been saved"), std::string::npos) << told;
    const auto closed = programtest::lastScreen(run);
    EXPECT_EQ(closed.find("it may not have been saved"), std::string::npos) << "told once\n" << closed;
    EXPECT_NE(closed.find("Send the e-mail again"), std::string::npos) << closed;
}

// A new account has no place in its job-search criteria: onboarding's locations step opens the place
// search, and the student adds one and reaches the tabs.
TEST_F(SignUpScriptTest, ANewAccountAddsAPlaceOnOnboardingsLocationsStepAndReachesTheTabs) {
    createUnconfirmedAccount();
    if (HasFatalFailure()) return;
    // The address is confirmed while the validation screen is open: the sign-in's session answer
    // is held at "not confirmed" once, as it was when the screen opened.
    const auto confirmed = post("/_admin/accounts/confirm", {{"email", kNewStudent}});
    ASSERT_TRUE(confirmed);
    ASSERT_EQ(confirmed->status, 200);
    platform.server().injectFault({.path = "/api/mobile/v3/token_to_session", .status = 423,
                                   .body = R"({"error": "e-mail not confirmed"})", .contentType = "application/json"});

    const ProgramRun run = runProgram({"--script", script("onboarding-new-location.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("What is your goal right now?"), std::string::npos) << run.output;
    const auto saves = platform.server().requests("/kestrova.mobile.v1/MobileService/SetSearchCriteria");
    const bool placeSaved = std::any_of(saves.begin(), saves.end(), [](const auto& request) {
        const auto locations = nlohmann::json::parse(request.body).value("locations", nlohmann::json::array());
        return locations.size() == 1 && locations[0].value("city", "") == "Nantes";
    });
    EXPECT_TRUE(placeSaved) << "the place is saved with the criteria\n" << run.output;
    EXPECT_NE(programtest::lastScreen(run).find("] Jobs*  ["), std::string::npos) << run.output;
}

// The wrong-address button: the session is dropped, so the landing screen shows now and at the
// next launch, not the validation screen again.
TEST_F(SignUpScriptTest, AWrongAddressReturnsToTheLandingForGood) {
    createUnconfirmedAccount();
    if (HasFatalFailure()) return;

    const ProgramRun declined = runProgram({"--script", script("signup-wrong-address.txt")});
    ASSERT_EQ(declined.status, 0) << declined.output;
    EXPECT_EQ(programtest::lastScreen(declined).find(kNewStudent), std::string::npos) << declined.output;

    const ProgramRun again = runProgram({"--script", script("landing-at-launch.txt")});
    EXPECT_EQ(again.status, 0) << "the landing, not the validation screen\n" << again.output;
    EXPECT_EQ(programtest::lastScreen(again).find(kNewStudent), std::string::npos) << again.output;
}

}  // namespace
