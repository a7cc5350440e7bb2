// The resume and the settings through the built program: a PDF uploaded from a file, previewed
// and deleted from the profile; then a legal page, the contact row and logging out.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

class ResumeSettingsScriptTest : public testsupport::PlatformServerTest {
protected:
    // The screen printed after the script line, up to the next command.
    static std::string screenAfter(const ProgramRun& run, const std::string& line) {
        const auto at = run.output.find("> " + line);
        if (at == std::string::npos) return "";
        const auto screen = run.output.find("> screen", at);
        if (screen == std::string::npos) return "";
        const auto next = run.output.find("\n> ", screen + 1);
        return run.output.substr(screen, next == std::string::npos ? std::string::npos : next - screen);
    }
};

TEST_F(ResumeSettingsScriptTest, AResumeIsUploadedPreviewedAndDeletedThenTheStudentLogsOutFromTheSettings) {
    std::ofstream(platform.home() / "Lea Martin CV.pdf", std::ios::binary) << "%PDF-1.4\n% a one-page resume\n";

    const ProgramRun run = runProgram({"--script", script("resume-settings.txt")});
    ASSERT_EQ(run.status, 0) << run.output;

    EXPECT_NE(screenAfter(run, "wait-for upload_resume_mode_view_phone_button_title 30").find("From this phone"), std::string::npos)
        << run.output;
    const auto uploads = platform.server().requests("/kestrova.mobile.v1/MobileService/ResumeUpload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_NE(uploads[0].body.find("Lea Martin CV.pdf"), std::string::npos);
    EXPECT_NE(screenAfter(run, "wait-for update_resume_delete_button_title 30").find("Lea Martin CV.pdf"), std::string::npos)
        << run.output;
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/ResumeDelete").size(), 1u);

    const auto settings = screenAfter(run, "wait-for settings_log_out_button_title 30");
    for (const char* row : {"Terms of use", "Privacy policy", "Privacy settings", "Contact us", "Delete my account", "Log out"}) {
        EXPECT_NE(settings.find(row), std::string::npos) << row << "\n" << settings;
    }
    EXPECT_NE(screenAfter(run, "wait 1").find("/about/terms-for-members"), std::string::npos) << run.output;
    EXPECT_NE(screenAfter(run, "wait-for \"student-support@kestrova.com\" 10").find("student-support@kestrova.com"), std::string::npos) << run.output;
    EXPECT_NE(programtest::lastScreen(run).find("(Log in)"), std::string::npos) << programtest::lastScreen(run);
    EXPECT_TRUE(platform.server().requests("/kestrova.mobile.v2/MobileService/DeleteProfile").empty());
}

TEST_F(ResumeSettingsScriptTest, AThrowawayAccountIsDeletedAfterItsConfirmationAndCannotSignInAgain) {
    const ProgramRun run = runProgram({"--script", script("delete-account.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v2/MobileService/DeleteProfile").size(), 1u);
    EXPECT_NE(programtest::lastScreen(run).find("(Log in)"), std::string::npos) << programtest::lastScreen(run);

    const ProgramRun again = runProgram({"--script", script("signin-second.txt")});
    EXPECT_NE(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find("bottom_navigation_jobs_item_title\n== "), std::string::npos);
}

TEST_F(ResumeSettingsScriptTest, AnOnlineTestTakenFromTheProfileComesBackAsItsResult) {
    const ProgramRun run = runProgram({"--script", script("online-test.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(screenAfter(run, "wait-for \"What drives you at work?\" 30").find("Which team role suits you?"), std::string::npos)
        << run.output;
    const auto finished = platform.server().requests("/api/auth/orlenna/finish");
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_FALSE(platform.server().requests("/kestrova.mobile.v2/MobileService/GetOrlennaResult").empty());
    const auto last = programtest::lastScreen(run);
    EXPECT_NE(last.find("See my results"), std::string::npos) << last;
    EXPECT_NE(last.find("Which team role suits you?"), std::string::npos) << "the other test still invites";
}

}  // namespace
