// Roads a person found broken at the terminal, through the built program: the server's address is
// at hand for a second terminal; a flow's step caption and bar show in its title's place, and a
// switch is awaited by the state it reads; the phone's picker takes only what it was opened for and a file
// named .pdf must hold a PDF; and a school that forbids shortlists neither traps the student in the
// shortlist onboarding nor stays invited to them.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"
#include "tools/platform-server/routes/JobSeed.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

constexpr const char* kResumeUpload = "/kestrova.mobile.v1/MobileService/ResumeUpload";
constexpr const char* kNotShortlistable = "Complete your profile so employers can offer you shortlists.";

class TerminalFindingsScriptTest : public testsupport::PlatformServerTest {
protected:
    // The section of the output from the first screen printed after `command`, up to the next command.
    static std::string screenAfter(const ProgramRun& run, const std::string& command, std::size_t from = 0) {
        const auto at = run.output.find("> " + command, from);
        if (at == std::string::npos) return "";
        const auto screen = run.output.find("> screen", at);
        if (screen == std::string::npos) return "";
        const auto next = run.output.find("\n> ", screen + 1);
        return run.output.substr(screen, next == std::string::npos ? std::string::npos : next - screen);
    }
    // The student's resume goes, through the platform's own calls.
    void removeResume(const std::string& email) {
        httplib::Client client("127.0.0.1", platform.server().port());
        const auto tokens = platform.server().issueTokens(email);
        const auto session = client.Post("/api/mobile/v3/token_to_session", nlohmann::json{{"token", tokens.accessToken}}.dump(),
                                         "application/json");
        ASSERT_TRUE(session && session->status == 200);
        const std::string cookie = session->get_header_value("Set-Cookie");
        const auto deleted = client.Post("/kestrova.mobile.v1/MobileService/ResumeDelete",
                                         httplib::Headers{{"Cookie", cookie.substr(0, cookie.find(';'))}}, "{}", "application/json");
        ASSERT_TRUE(deleted && deleted->status == 200);
    }
};

TEST_F(TerminalFindingsScriptTest, TheServerCommandPrintsTheAddressASecondTerminalNeeds) {
    const ProgramRun run = runProgram({"--script", script("server-address.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("local platform server on " + platform.baseURL() + " (KESTROVA_PLATFORM_URL)"), std::string::npos)
        << run.output;
}

TEST_F(TerminalFindingsScriptTest, TheCriteriaStepsShowTheirCaptionAndBarInTheTitlesPlace) {
    const ProgramRun criteria = runProgram(
        {"--script", programtest::writeScript(platform.home(), "criteria-steps.txt",
                                              {"wait-for landing_log_in_button_title 30", "tap landing_log_in_button_title",
                                               "type signin_email_textfield_placeholder criteria@kestrova.test",
                                               "tap next_step_button_title", "wait-for password 30",
                                               "type password Criteria-Student-2024", "tap submit", "wait-for feed 30",
                                               "tap feed", "wait-for contract_type_item 30", "wait-for \"Step 1 of 4\" 30",
                                               "screen", "tap Internship", "tap next_step_button_title",
                                               "wait-for job_category_item 30", "wait-for \"Step 2 of 4\" 30", "screen"})});
    ASSERT_EQ(criteria.status, 0) << criteria.output;
    // The caption and the bar over each step's own list, found as a script waits for them.
    EXPECT_NE(screenAfter(criteria, "wait-for \"Step 1 of 4\" 30").find("== Step 1 of 4  (progress 25%) ==\n"), std::string::npos)
        << criteria.output;
    EXPECT_NE(screenAfter(criteria, "wait-for \"Step 2 of 4\" 30").find("== Step 2 of 4  (progress 50%) ==\n"), std::string::npos)
        << criteria.output;
}

TEST_F(TerminalFindingsScriptTest, ASwitchIsAwaitedByTheStateItReads) {
    // An open offer among the demo student's seeded saves (every 23rd of the seed's).
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    std::string id;
    for (std::size_t i = 0; i < seed.ads().size() && id.empty(); i += 23) {
        if (!seed.ads()[i].archived) id = seed.ads()[i].id;
    }
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);
    const ProgramRun saving = runProgram(
        {"--url", "kestrova://action?type=jobAd&id=" + id, "--script",
         programtest::writeScript(platform.home(), "switch-state.txt",
                                  {"wait-for job_details_title 60", "wait-for \"Save the offer: saved\" 30", "screen",
                                   "toggle \"Save the offer\"", "wait-for \"not saved\" 30", "screen"})});
    ASSERT_EQ(saving.status, 0) << saving.output;
    EXPECT_NE(screenAfter(saving, "wait-for \"Save the offer: saved\" 30").find("Save the offer: saved"), std::string::npos)
        << saving.output;
    EXPECT_NE(screenAfter(saving, "wait-for \"not saved\" 30").find("Save the offer: not saved"), std::string::npos) << saving.output;
}

// What scanners and phones write, "SCAN.PDF", a ".Pdf", and a PDF with no extension are each
// the PDF their bytes say: the picker takes them and the preview reads their text.
TEST_F(TerminalFindingsScriptTest, ThePickerTakesAPdfWhateverTheCaseOfItsExtensionOrWithoutOne) {
    const std::string pdf = std::string(KESTROVA_TEST_DATA_DIR) + "/../../share-extension/program/files/Resume Camille.pdf";
    for (const char* name : {"SCAN.PDF", "Resume.Pdf", "scan"})
        std::filesystem::copy_file(pdf, platform.home() / name, std::filesystem::copy_options::overwrite_existing);
    const ProgramRun run = runProgram({"--script", script("resume-picker-pdf-names.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* name : {"SCAN.PDF", "Resume.Pdf", "scan"}) {
        const auto preview = screenAfter(run, "wait-for \"" + std::string(name) + " (application/pdf, 598 bytes)\" 30");
        EXPECT_NE(preview.find("Camille"), std::string::npos) << "its text is read\n" << preview;
        EXPECT_EQ(preview.find("No text could be read"), std::string::npos) << preview;
    }
    const auto uploads = platform.server().requests(kResumeUpload);
    ASSERT_EQ(uploads.size(), 1u) << run.output;
    EXPECT_NE(uploads[0].body.find("\"scan\""), std::string::npos) << "sent under the name it has\n" << uploads[0].body;
}

// A site link the app looks up and hands to the browser is said to go there, in the program's
// words only (no second line of the browser's hand-off).
TEST_F(TerminalFindingsScriptTest, ASiteLinkTheAppHandsToTheBrowserIsSaidToGoThere) {
    ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);
    const ProgramRun run = runProgram({"--script", script("link-to-an-unknown-event.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string link = "https://www.kestrova.test/fr/events/forum-00000000";
    EXPECT_EQ(run.output.find("The link " + link + " opened in the app."), std::string::npos) << run.output;
    EXPECT_EQ(programtest::occurrences(run.output, "The link " + link + " is not one the app shows: it was handed to the browser."),
              1u)
        << run.output;
    EXPECT_EQ(run.output.find("kestrova: open"), std::string::npos) << run.output;
}

// What the app hides from accessibility is not printed: the tutorial's "Let's go" shows on its last
// page only.
TEST_F(TerminalFindingsScriptTest, TheTutorialShowsLetsGoOnItsLastPageOnly) {
    const ProgramRun run = runProgram({"--script", script("tutorial-pages.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto first = programtest::printedAfter(run, "screen");
    ASSERT_NE(first.find("(page 1 of 4)"), std::string::npos) << run.output;
    EXPECT_EQ(first.find("Let's go"), std::string::npos) << first;
    const auto second = programtest::printedAfter(run, "screen", run.output.find("> swipe 3 left"));
    ASSERT_NE(second.find("(page 2 of 4)"), std::string::npos) << run.output;
    EXPECT_EQ(second.find("Let's go"), std::string::npos) << second;
    const auto last = programtest::lastScreen(run);
    EXPECT_NE(last.find("(page 4 of 4)"), std::string::npos) << last;
    EXPECT_NE(last.find("(Let's go)\n"), std::string::npos) << "usable, not [disabled]\n" << last;
}

TEST_F(TerminalFindingsScriptTest, ThePickerTakesOnlyPdfsAndAFileNamedPdfMustHoldOne) {
    std::ofstream(platform.home() / "notes.pdf", std::ios::binary) << "Camille Martin\nNotes for the interview\n";
    std::ofstream(platform.home() / "notes.txt", std::ios::binary) << "Camille Martin\nNotes for the interview\n";

    const ProgramRun run = runProgram({"--script", script("resume-picker.txt")});
    // The last line's pick is refused, and ends the script.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("! line 26: document \"$KESTROVA_HOME/notes.txt\": notes.txt cannot be picked: this picker takes "
                              "only: PDF document (.pdf)"),
              std::string::npos)
        << run.output;

    const auto picker = screenAfter(run, "tap upload_resume_mode_view_phone_button_title");
    EXPECT_NE(picker.find("Types: PDF document (.pdf)\ndocument <path> picks a file of these types"), std::string::npos) << run.output;
    EXPECT_NE(screenAfter(run, "wait-for \"This file is not a PDF: choose a PDF document.\" 30").find("From this phone"), std::string::npos)
        << "still on the upload screen\n" << run.output;
    EXPECT_TRUE(platform.server().requests(kResumeUpload).empty());
}

TEST_F(TerminalFindingsScriptTest, ASchoolThatForbidsShortlistsLetsTheStudentLeaveTheOnboardingAndTheFeedStopsInviting) {
    removeResume("closedschool@kestrova.test");
    if (HasFatalFailure()) return;
    std::ofstream(platform.home() / "Louis Garnier CV.pdf", std::ios::binary) << "%PDF-1.4\n% a one-page resume\n";

    const ProgramRun run = runProgram({"--script", script("shortlist-closed-school.txt")});
    ASSERT_EQ(run.status, 0) << run.output;

    EXPECT_NE(screenAfter(run, "wait-for shortlistable_state_view 30").find(kNotShortlistable), std::string::npos)
        << "invited at first\n" << run.output;
    EXPECT_NE(screenAfter(run, "wait-for OK 30").find("Your school does not allow shortlist offers for its students."), std::string::npos)
        << run.output;
    EXPECT_NE(screenAfter(run, "alert OK").find("Shortlist offers: [ ]"), std::string::npos)
        << "back on the profile, switched off\n" << run.output;
    const auto optins = platform.server().requests("/kestrova.mobile.v1/MobileService/SetTalentStatus");
    EXPECT_EQ(optins.size(), 1u) << "nobody asks the school again";
    const auto feed = programtest::lastScreen(run);
    EXPECT_NE(feed.find("Jobs*"), std::string::npos) << feed;
    EXPECT_EQ(feed.find(kNotShortlistable), std::string::npos) << feed;
}

}  // namespace
