// The shortlist opt-in through the built program: from the profile's card and its description,
// through the criteria flow's job-alert and shortlist step and the shortlist onboarding to the
// shortlist-enabled sheet; and a school that forbids shortlists.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using nlohmann::json;
using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

class ShortlistOptinScriptTest : public testsupport::PlatformServerTest {
protected:
    std::vector<json> bodies(const std::string& rpc) {
        std::vector<json> found;
        for (const auto& request : platform.server().requests("/kestrova.mobile.v1/MobileService/" + rpc)) {
            found.push_back(json::parse(request.body));
        }
        return found;
    }
    static std::size_t after(const std::string& output, const std::string& text, std::size_t from = 0) { return output.find(text, from); }
};

TEST_F(ShortlistOptinScriptTest, AStudentWithoutALanguageOptsInThroughTheOnboarding) {
    const ProgramRun run = runProgram({"--script", script("shortlist-optin.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto& out = run.output;
    // The description, then the step, the onboarding with its missing row, the sheet, in that order.
    std::size_t at = 0;
    for (const char* text : {"What is a shortlist offer?", "One last step", "Complete your profile to receive shortlist offers",
                             "1 required item is missing", "Employers can now find you!", "Your profile is visible"}) {
        at = after(out, text, at);
        ASSERT_NE(at, std::string::npos) << text << "\n" << out;
    }
    EXPECT_EQ(bodies("SubscribeJobsNewsletter").size(), 1u);
    const auto languages = bodies("SetLanguages");
    ASSERT_EQ(languages.size(), 1u);
    EXPECT_EQ(languages[0]["languages"][0]["code"], "it");
    const auto optins = bodies("SetTalentStatus");
    ASSERT_EQ(optins.size(), 2u) << "the opt-in of the onboarding, then the profile's opt-out";
    EXPECT_EQ(optins[0]["is_shortlist_optin"], true);
    EXPECT_EQ(optins[1]["is_shortlist_optin"], false);
    // Back on the profile after the sheet, switched on, then off.
    const auto back = out.find("Shortlist offers: [x]", at);
    ASSERT_NE(back, std::string::npos) << out.substr(at);
    EXPECT_NE(out.find("Shortlist offers: [ ]", back), std::string::npos) << out.substr(back);
}

// An opt-in answered after its student logged out and another signed in: the answer does not put
// the first student's profile into the second one's session.
TEST_F(ShortlistOptinScriptTest, ALateOptinAnswerLeavesTheNextStudentsProfileAlone) {
    // Held until the main flow of the next sign-in asks for its saved offers: the answer lands in
    // the second student's session.
    platform.server().injectFault({.path = "/kestrova.mobile.v1/MobileService/SetTalentStatus",
                                   .holdUntil = platformserver::Fault::Hold{"/kestrova.mobile.v1/MobileService/ListSavedActiveJobAdsIds", 1}});
    const ProgramRun run = runProgram({"--script", script("shortlist-late-answer.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto optins = bodies("SetTalentStatus");
    ASSERT_EQ(optins.size(), 1u);
    EXPECT_EQ(optins[0]["is_shortlist_optin"], true);
    const auto last = programtest::lastScreen(run);
    EXPECT_NE(last.find("Emma Petit"), std::string::npos) << last;
    EXPECT_EQ(last.find("Camille Roussel"), std::string::npos) << "the first student's profile\n" << last;
}

TEST_F(ShortlistOptinScriptTest, ASchoolThatForbidsShortlistsRefusesTheSwitch) {
    const ProgramRun run = runProgram({"--script", script("shortlist-locked.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto alert = run.output.find("Your school does not allow shortlist offers for its students.");
    ASSERT_NE(alert, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Shortlist offers: [ ]", alert), std::string::npos) << run.output.substr(alert);
    EXPECT_EQ(bodies("SetTalentStatus").size(), 1u);
}

TEST_F(ShortlistOptinScriptTest, AFirstOptinFromTheProfileShowsTheShortlistEnabledSheet) {
    const ProgramRun run = runProgram({"--script", script("shortlist-profile.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto sheet = run.output.find("Employers can now find you!");
    ASSERT_NE(sheet, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Shortlist offers: [x]", sheet), std::string::npos) << run.output.substr(sheet);
    const auto optins = bodies("SetTalentStatus");
    ASSERT_EQ(optins.size(), 1u);
    EXPECT_EQ(optins[0]["is_shortlist_optin"], true);
}

}  // namespace
