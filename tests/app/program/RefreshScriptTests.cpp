// The token refresh through the built program: a refresh still on its way when its student logs out
// writes nothing for the next one, and a call refused again after a refresh fails to its screen.
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "clients/KeychainClient/KeychainClient.h"
#include "platform/foundation/FileManager.h"
#include "platform/http/CookieStore.h"

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/SignInOwners.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

constexpr const char* kRefreshTokenPath = "/oauth2/v1/token";
constexpr const char* kRefreshWebSessionPath = "/api/mobile/v3/token_to_session";
// Asked for by the test once the refresh's token call is held: the script waits for its answer.
constexpr const char* kRefreshHeldSignal = "/logos/schools/refresh-held.png";

constexpr const char* kSecondStudent = "second@kestrova.test";
constexpr const char* kLateSavePath = "/kestrova.mobile.v1/MobileService/SaveJobAd";
// Read by the demo's saved jobs after her swipe, then by the second student's once she is signed in.
constexpr const char* kSavedListPath = "/kestrova.mobile.v1/MobileService/ListSavedJobAds";

class RefreshScriptTest : public testsupport::PlatformServerTest {
protected:
    std::string storedTokenOwner() { return testsupport::storedTokenOwner(platform.baseURL()); }
    std::string webSessionOwner() { return testsupport::webSessionOwner(platform.baseURL(), "group.com.kestrova.app"); }

    void SetUp() override { programtest::promptFromTheFeedForEveryone(platform.server()); }

    // Runs the script while the server holds a call as `held` says; once it is held, the test asks
    // for `signal`, which the script waits for before it goes on.
    ProgramRun runWithHeld(const char* scriptName, platformserver::Fault held, const char* signal) {
        return programtest::runWithHeld(platform.server(), {"--script", script(scriptName)}, std::move(held), signal);
    }

    // The refresh's token call (the second call to the token path, after the sign-in's) held until
    // the next call to `releasePath`.
    ProgramRun runWithHeldRefresh(const char* scriptName, const std::string& releasePath) {
        return runWithHeld(scriptName,
                           {.path = kRefreshTokenPath, .skip = 1, .holdUntil = platformserver::Fault::Hold{releasePath, 1}},
                           kRefreshHeldSignal);
    }
};

// The second student signs in while the demo student's refresh is held, then the held call goes:
// the stored token and the app group's web session stay hers, so the next launch is hers too.
TEST_F(RefreshScriptTest, ARefreshLeftRunningAtLogoutDoesNotHandItsSessionToTheNextStudent) {
    const ProgramRun run = runWithHeldRefresh("refresh-handover.txt", kRefreshWebSessionPath);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(platform.server().requests(kRefreshWebSessionPath).size(), 2u)
        << "a web session opened for the demo student after the second signed in";
    EXPECT_EQ(run.output.find("Your session has expired."), std::string::npos) << run.output;

    EXPECT_EQ(storedTokenOwner(), kSecondStudent) << "the token the next launch signs in with";
    EXPECT_EQ(webSessionOwner(), kSecondStudent) << "the session the app group's cookie opens";
}

// Nobody signs in after the logout: the held call's answer saves no token, so the next launch
// starts signed out.
TEST_F(RefreshScriptTest, ARefreshLeftRunningAtLogoutDoesNotSignTheNextLaunchIn) {
    const ProgramRun run = runWithHeldRefresh("refresh-logout.txt", "/");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(platform.server().requests(kRefreshWebSessionPath).size(), 1u) << "the demo's sign-in only";

    const ProgramRun relaunch = runProgram({"--script", script("relaunch-signed-out.txt")});
    ASSERT_EQ(relaunch.status, 0) << relaunch.output;
    EXPECT_NE(programtest::lastScreen(relaunch).find("(Log in)"), std::string::npos) << relaunch.output;
}

// The language save is refused, the refresh succeeds, and the call sent again is refused once more:
// the step says so and Next can be used again.
TEST_F(RefreshScriptTest, ACallRefusedAgainAfterARefreshFailsToItsScreen) {
    const ProgramRun run = runProgram({"--script", script("refresh-refused-again.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/SetLanguages").size(), 2u);
    const auto step = programtest::lastScreen(run);
    EXPECT_NE(step.find("Something went wrong. Please try again."), std::string::npos) << step;
    EXPECT_EQ(step.find("(loading...)"), std::string::npos) << step;
}


// The demo student's save is refused (401) only once she has logged out and the second student has
// signed in and opened her saved jobs: it is not sent again with the second student's session, so
// the offer is not saved for her, no token refresh runs for it, and she is not told of the demo's
// refusal.
TEST_F(RefreshScriptTest, ACallRefusedAfterTheNextStudentSignedInIsNotSentForHer) {
    const ProgramRun run = runWithHeld(
        "refresh-late-refusal.txt",
        {.path = kLateSavePath, .status = 401, .holdUntil = platformserver::Fault::Hold{kSavedListPath, 2}},
        "/logos/schools/save-held.png");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(platform.server().waitForAnswers(kLateSavePath, 1, std::chrono::seconds(60)));
    EXPECT_EQ(platform.server().requests(kLateSavePath).size(), 1u) << "the demo's save was sent again";
    EXPECT_EQ(platform.server().requests(kLateSavePath)[0].status, 401);
    EXPECT_EQ(platform.server().requests(kRefreshTokenPath).size(), 2u) << "the two sign-ins only";
    EXPECT_EQ(webSessionOwner(), kSecondStudent);
    EXPECT_NE(programtest::lastScreen(run).find("No saved jobs yet"), std::string::npos) << run.output;
}

}  // namespace
