// The profile area through the built program: from the avatar to the edit form, then the
// experiences opened by a link, renamed and deleted, and back to the tabs.
#include <cctype>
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

// Works on its own copy and changes it byte by byte, so "E1F2" becomes "e1f2". The cast to
// unsigned char is required: tolower is undefined for negative values other than EOF, which bytes
// of accented letters are where char is signed.
std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class ProfileScriptTest : public testsupport::PlatformServerTest {
protected:
    // Returns the parsed bodies of the calls to one path, in the order the platform lists them. A
    // path that was not called gives an empty vector, so callers assert the size before they
    // index. A body that is not JSON throws and fails the test.
    std::vector<json> bodies(const std::string& path) {
        std::vector<json> found;
        for (const auto& request : platform.server().requests(path)) found.push_back(json::parse(request.body));
        return found;
    }
};

TEST_F(ProfileScriptTest, TheDemoStudentEditsTheNameAndTheExperiences) {
    const ProgramRun run = runProgram({"--script", script("profile.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    // The page: header, missing items (the demo has not opted in to shortlists), experience rows.
    for (const char* text : {"Camille Roussel", "Université de Lyon \u00B7 2026", "1 item is missing from your profile",
                             "Assistante marketing digital", "Chargée d'études"}) {
        // Searched in the whole output, so these texts may come from any screen of the run.
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    }
    const auto updates = bodies("/kestrova.mobile.v1/MobileService/UpdateProfile");
    // One update for two attempts at the name: the wrong one has to be stopped in the program,
    // before a call is made.
    ASSERT_EQ(updates.size(), 1u) << "the wrong name was never sent";
    EXPECT_EQ(updates[0]["first_name"], "Camille-Rose");
    EXPECT_NE(run.output.find("Camille-Rose Roussel"), std::string::npos);
    // Controls that show only an icon read in words: the tab's avatar, the gear, the shortlist switch.
    for (const char* control : {"(My profile)", "(Settings)", "Shortlist offers: [ ]"})
        EXPECT_NE(run.output.find(control), std::string::npos) << control << "\n" << run.output;
    // Internal names and image markers that would be printed if a control had no readable label.
    for (const char* leftover : {"lumaform.", "home container", "shortlist options toggle", "[image "})
        EXPECT_EQ(run.output.find(leftover), std::string::npos) << leftover;

    const auto upserts = bodies("/kestrova.mobile.v2/MobileService/UpsertExperience");
    ASSERT_EQ(upserts.size(), 1u);
    // Ids are compared in lower case because the letter case of a UUID carries no meaning. The
    // deletion below must name the same id, which ties the rename and the delete to one
    // experience.
    EXPECT_EQ(lower(upserts[0]["experience"]["id"].get<std::string>()), "e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a01");
    EXPECT_EQ(upserts[0]["experience"]["title"], "Responsable marketing digital");
    const auto deletions = bodies("/kestrova.mobile.v2/MobileService/DeleteExperience");
    ASSERT_EQ(deletions.size(), 1u);
    EXPECT_EQ(lower(deletions[0]["id"].get<std::string>()), "e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a01");
    // Back on the tabs.
    const auto last = run.output.rfind("> screen");
    ASSERT_NE(last, std::string::npos);
    // Searched from the last printed screen on, since the tabs may also have been printed earlier
    // in the run.
    EXPECT_NE(run.output.find("My jobs", last), std::string::npos) << run.output.substr(last);
}

TEST_F(ProfileScriptTest, AStudentAddsASpokenLanguageWithItsLevelFromTheProfile) {
    const ProgramRun run = runProgram({"--script", script("profile-language.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto sent = bodies("/kestrova.mobile.v1/MobileService/SetLanguages");
    ASSERT_EQ(sent.size(), 1u) << run.output;
    // Guards the index below: reading past the end of a const JSON array is undefined, not an
    // error that gtest could report.
    ASSERT_EQ(sent[0]["languages"].size(), 1u) << sent[0].dump();
    // The platform is sent the code, while the profile page must show the language by its name, so
    // both sides are checked.
    EXPECT_EQ(sent[0]["languages"][0]["code"], "it") << sent[0].dump();
    const auto page = programtest::lastScreen(run);
    EXPECT_NE(page.find("Italian"), std::string::npos) << "the new card on the profile\n" << page;
    EXPECT_NE(page.find("Professional working proficiency"), std::string::npos) << page;
}

}  // namespace
