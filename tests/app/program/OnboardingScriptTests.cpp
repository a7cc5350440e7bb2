// Onboarding and the walkthrough through the built program: a launch that finds onboarding due
// leads through the goal choice and the criteria steps to the tabs, and never again; the profile's
// goal card reads that goal and changes it; a public offer applied to elsewhere shows the job
// details walkthrough once.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"
#include "tools/platform-server/routes/JobSeed.h"

namespace {

using nlohmann::json;
using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

constexpr const char* kGoalPath = "/kestrova.mobile.v2/MobileService/SetUniversalJourneyStatus";

class OnboardingScriptTest : public testsupport::PlatformServerTest {
protected:
    void SetUp() override { programtest::promptFromTheFeedForEveryone(platform.server()); }

    std::vector<std::string> goalsSaved() {
        std::vector<std::string> goals;
        for (const auto& request : platform.server().requests(kGoalPath)) goals.push_back(json::parse(request.body).value("status", ""));
        return goals;
    }
    // This device's mark of a sign-up that waited for the e-mail to be confirmed, as the program
    // reads it (the app group of the test's home).
    static kestrova::KeyValueStorage storage() { return kestrova::KeyValueStorage::live(); }
    // The address is confirmed while the screen is open: the account is confirmed first, and the
    // sign-in's session answer is held at "not confirmed" once, as it was when the screen opened.
    void confirmThePendingAddressOnceTheScreenOpens() {
        httplib::Client admin("127.0.0.1", platform.server().port());
        const auto confirmed = admin.Post("/_admin/accounts/confirm", R"({"email": "pending@kestrova.test"})", "application/json");
        ASSERT_TRUE(confirmed);
        ASSERT_EQ(confirmed->status, 200);
        platform.server().injectFault({.path = "/api/mobile/v3/token_to_session", .status = 423,
                                       .body = R"({"error": "e-mail not confirmed"})", .contentType = "application/json"});
    }
};

TEST_F(OnboardingScriptTest, ADueOnboardingLeadsThroughTheGoalAndTheCriteriaToTheTabsOnce) {
    const ProgramRun signIn = runProgram({"--script", script("onboarding-signin.txt")});
    ASSERT_EQ(signIn.status, 0) << signIn.output;
    EXPECT_EQ(signIn.output.find("What is your goal right now?"), std::string::npos) << "signing in leads to the tabs";
    storage().setBool(true, kestrova::KeyValueStorage::Key::didSignedUpCcWithoutSso);

    const ProgramRun run = runProgram({"--script", script("onboarding.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto goal = run.output.find("What is your goal right now?");
    ASSERT_NE(goal, std::string::npos) << run.output;
    for (const char* text : {"KNOW YOURSELF", "EXPLORE", "JOB SEARCH", "Confirm"}) {
        EXPECT_NE(run.output.find(text, goal), std::string::npos) << text << "\n" << run.output;
    }
    EXPECT_EQ(goalsSaved(), (std::vector<std::string>{"UNIVERSAL_JOURNEY_STATUS_CREATE_OPPORTUNITIES"}));
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/SetSearchCriteria").size(), 3u)
        << "contract type, job category and start date; the place was kept\n"
        << run.output;
    EXPECT_NE(programtest::lastScreen(run).find("Jobs*"), std::string::npos) << run.output;
    EXPECT_FALSE(storage().getBool(kestrova::KeyValueStorage::Key::didSignedUpCcWithoutSso)) << "the mark is forgotten";

    // The next launch opens the tabs at once.
    const ProgramRun again = runProgram({"--script", script("start-signed-in.txt")});
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find("What is your goal right now?"), std::string::npos) << again.output;

    // The profile's goal card shows the goal chosen and changes it.
    const ProgramRun card = runProgram({"--script", script("onboarding-goal-card.txt")});
    ASSERT_EQ(card.status, 0) << card.output;
    EXPECT_NE(card.output.find("I am looking for an internship, an apprenticeship or a job"), std::string::npos) << card.output;
    EXPECT_NE(
        card.output.find("(JOB SEARCH) [selected]\n  I am looking for an internship, an apprenticeship or a job\n"),
        std::string::npos)
        << "the goal choice opens with the card's goal selected\n"
        << card.output;
    EXPECT_EQ(goalsSaved(), (std::vector<std::string>{"UNIVERSAL_JOURNEY_STATUS_CREATE_OPPORTUNITIES",
                                                      "UNIVERSAL_JOURNEY_STATUS_EXPLORE_MARKET"}));
    EXPECT_GE(platform.server().requests("/kestrova.mobile.v2/MobileService/GetUniversalJourneyStatus").size(), 2u)
        << "read when the card shows, and again on the way back";
    EXPECT_NE(programtest::lastScreen(card).find("Explore the job market"), std::string::npos) << card.output;
}

// The confirmation road to the end: the start date's save answers late, as on a busy machine; the
// last step shows once its answer is in, then the tabs.
TEST_F(OnboardingScriptTest, AnAddressConfirmedWhileTheConfirmationScreenIsOpenLeadsThroughOnboardingToTheTabs) {
    constexpr const char* kSaveCriteria = "/kestrova.mobile.v1/MobileService/SetSearchCriteria";
    ASSERT_NO_FATAL_FAILURE(confirmThePendingAddressOnceTheScreenOpens());
    platform.server().injectFault({.path = kSaveCriteria, .count = 10, .delay = std::chrono::milliseconds(300)});

    const ProgramRun run = runProgram({"--script", script("onboarding-after-confirmation.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto validation = run.output.find("pending@kestrova.test");
    ASSERT_NE(validation, std::string::npos) << run.output;
    const auto goal = run.output.find("What is your goal right now?", validation);
    ASSERT_NE(goal, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("What kind of contract are you looking for?", goal), std::string::npos) << run.output;
    EXPECT_EQ(goalsSaved(), (std::vector<std::string>{"UNIVERSAL_JOURNEY_STATUS_KNOW_YOURSELF"}));
    const auto saves = platform.server().requests(kSaveCriteria);
    ASSERT_EQ(saves.size(), 1u) << "only the start date changed\n" << run.output;
    EXPECT_EQ(saves[0].status, 200);
    const auto waited = run.output.find("> wait-for \"One last step\" 30\n");
    ASSERT_NE(waited, std::string::npos) << run.output;
    EXPECT_NE(programtest::printedAfter(run, "screen", waited).find("One last step"), std::string::npos)
        << "the start date's answer was not taken in\n"
        << run.output;
    EXPECT_NE(programtest::lastScreen(run).find("] Jobs*  ["), std::string::npos) << run.output;
}

// The confirmation e-mail asked for again is refused once the confirmed address signed her in: the
// screen that sent it is gone with the session it was sent from, and she is told where she is.
TEST_F(OnboardingScriptTest, AConfirmationEmailRefusedAfterTheSignInIsToldOverTheGoalChoice) {
    constexpr const char* kResend = "/kestrova.mobile.v1/MobileService/SendConfirmationEmail";
    constexpr const char* kRelease = "/_onboarding/resend-released";
    ASSERT_NO_FATAL_FAILURE(confirmThePendingAddressOnceTheScreenOpens());
    platform.server().injectFault({.path = kResend, .status = 500, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
    auto& server = platform.server();
    bool released = false;
    const ProgramRun run = runProgram({"--script", script("onboarding-resend-refused-after-sign-in.txt")},
                                      std::chrono::seconds(240), true, [&server, &released](const std::string& line) {
                                          if (released || line.rfind("report signed-in:", 0) != 0) return;
                                          released = true;
                                          server.waitForHeld(kRelease, 1, std::chrono::minutes(3));
                                          server.countArrival(kRelease);
                                      });
    ASSERT_TRUE(released) << run.output;
    ASSERT_EQ(run.status, 0) << "she was not told\n" << run.output;
    const auto resends = platform.server().requests(kResend);
    ASSERT_EQ(resends.size(), 1u) << run.output;
    EXPECT_EQ(resends[0].status, 500);
    const auto screen = programtest::lastScreen(run);
    EXPECT_NE(screen.find("Some of your last changes could not be saved."), std::string::npos) << screen;
    EXPECT_NE(screen.find("What is your goal right now?"), std::string::npos) << screen;
}

// A public offer applied to on the employer's site, the one kind the walkthrough is for.
const platformserver::SeedAd& publicExternalOffer(const platformserver::JobSeed& seed) {
    for (const auto& ad : seed.ads()) {
        if (!ad.archived && !ad.privateOffer && ad.applyType == 3) return ad;
    }
    throw std::runtime_error("the seed has no such offer");
}

TEST_F(OnboardingScriptTest, TheWalkthroughShowsOnceOverAPublicOfferAppliedToElsewhere) {
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    const std::string link = "kestrova://action?type=jobAd&id=" + publicExternalOffer(seed).id;
    ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);

    const ProgramRun first = runProgram({"--url", link, "--script", script("walkthrough.txt")});
    ASSERT_EQ(first.status, 0) << first.output;
    const auto saving = first.output.find("Save the jobs you like");
    ASSERT_NE(saving, std::string::npos) << first.output;
    EXPECT_NE(first.output.find("Share a job", saving), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("Got it", saving), std::string::npos) << first.output;
    const auto last = programtest::lastScreen(first);
    EXPECT_EQ(last.find("Share a job"), std::string::npos) << "finished, it is gone\n" << last;
    EXPECT_TRUE(storage().getBool(kestrova::KeyValueStorage::Key::jobDetailsWalkthroughDisplayed));
    EXPECT_EQ(first.output.find("Don't miss a thing"), std::string::npos) << "the feed's pre-prompt waits for the feed\n"
                                                                         << first.output;

    const ProgramRun second = runProgram({"--url", link, "--script", script("walkthrough-again.txt")});
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output.find("Save the jobs you like"), std::string::npos) << second.output;
}

}  // namespace
