// The resume and the settings through the built program: a PDF uploaded from a file, previewed
// and deleted from the profile; then a legal page, the contact row and logging out, and what the
// next launch finds of the student who left.
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/CookieStore.h"
#include "platform/security/Keychain.h"
#include "tests/app/program/PlatformCalls.h"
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
    std::ofstream(platform.home() / "Anais Colin CV.pdf", std::ios::binary) << "%PDF-1.4\n% a one-page resume\n";

    const ProgramRun run = runProgram({"--script", script("resume-settings.txt")});
    ASSERT_EQ(run.status, 0) << run.output;

    EXPECT_NE(screenAfter(run, "wait-for upload_resume_mode_view_phone_button_title 30").find("From this phone"), std::string::npos)
        << run.output;
    const auto help = screenAfter(run, "wait-for \"To: student-support@kestrova.com\" 10");
    for (const char* line : {"Subject: Help", "Device: ", "Screen: cv_upload_options", "Account e-mail: fresh@kestrova.test", "User id: "}) {
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << run.output;
    }
    const auto uploads = platform.server().requests("/kestrova.mobile.v1/MobileService/ResumeUpload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_NE(uploads[0].body.find("Anais Colin CV.pdf"), std::string::npos);
    EXPECT_NE(screenAfter(run, "wait-for update_resume_delete_button_title 30").find("Anais Colin CV.pdf"), std::string::npos)
        << run.output;
    // Both previews draw the document: the picked file from the disk, the stored one from the server.
    const auto drawn = "wait-for \"Anais Colin CV.pdf (application/pdf, 29 bytes)\" 30";
    EXPECT_NE(screenAfter(run, drawn).find("(Confirm)"), std::string::npos) << run.output;
    const auto stored = run.output.find("> " + std::string(drawn), run.output.find("> tap View"));
    EXPECT_NE(stored, std::string::npos) << run.output;
    std::size_t fetched = 0;
    for (const auto& request : platform.server().requests()) fetched += request.path.rfind("/resumes/", 0) == 0;
    EXPECT_EQ(fetched, 1u) << "the stored resume, once";
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/ResumeDelete").size(), 1u);

    const auto settings = screenAfter(run, "wait-for settings_log_out_button_title 30");
    for (const char* row : {"Terms of use", "Privacy policy", "Privacy settings", "Contact us", "Delete my account", "Log out"}) {
        EXPECT_NE(settings.find(row), std::string::npos) << row << "\n" << settings;
    }
    EXPECT_NE(screenAfter(run, "wait-for \"/about/terms-for-members\" 10").find("/about/terms-for-members"),
              std::string::npos)
        << run.output;
    EXPECT_NE(screenAfter(run, "wait-for \"student-support@kestrova.com\" 10").find("student-support@kestrova.com"), std::string::npos) << run.output;
    EXPECT_NE(programtest::lastScreen(run).find("(Log in)"), std::string::npos) << programtest::lastScreen(run);
    EXPECT_TRUE(platform.server().requests("/kestrova.mobile.v2/MobileService/DeleteProfile").empty());

    // The next launch starts signed out: no token to refresh, no web session, no profile asked for.
    const auto profiles = platform.server().requests("/kestrova.mobile.v1/MobileService/GetProfile").size();
    const auto sessions = platform.server().requests("/api/mobile/v3/token_to_session").size();
    const ProgramRun relaunch = runProgram({"--script", script("relaunch-signed-out.txt")});
    ASSERT_EQ(relaunch.status, 0) << relaunch.output;
    EXPECT_NE(programtest::lastScreen(relaunch).find("(Log in)"), std::string::npos) << relaunch.output;
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v1/MobileService/GetProfile").size(), profiles);
    EXPECT_EQ(platform.server().requests("/api/mobile/v3/token_to_session").size(), sessions);

    // Nothing of the student is kept: no keychain item, no cookie of the student in the app group
    // or the web views, no profile handed over, analytics traits without the account. (The address last
    // typed to sign in stays: the device remembers it for the e-mail confirmation.)
    EXPECT_EQ(security::Keychain("group.com.kestrova.app").exists({}), security::KeychainStatus::itemNotFound);
    const auto group = foundation::FileManager::defaultManager().containerURL("group.com.kestrova.app");
    ASSERT_TRUE(group);
    // The device's visitor cookie, which analytics sets on every launch, is the device's, not the student's.
    for (const auto& cookie : http::CookieStore(*group / "Cookies.store").allCookies()) EXPECT_EQ(cookie.name, "visitor_id");
    EXPECT_TRUE(http::CookieStore(platform.home() / "WebKit" / "Cookies.store").allCookies().empty());
    const auto defaults = foundation::UserDefaults::suite("group.com.kestrova.app")->dictionaryRepresentation();
    EXPECT_FALSE(defaults.contains("com.kestrova.userProfile.key"));
    std::ifstream traitsFile(*group / "com.kestrova.analytics.traits");
    const std::string traits((std::istreambuf_iterator<char>(traitsFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(traits.find("fresh@kestrova.test"), std::string::npos) << traits;
    EXPECT_EQ(traits.find("userId"), std::string::npos) << traits;
}

TEST_F(ResumeSettingsScriptTest, AThrowawayAccountIsDeletedAfterItsConfirmationAndCannotSignInAgain) {
    const ProgramRun run = runProgram({"--script", script("delete-account.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v2/MobileService/DeleteProfile").size(), 1u);
    EXPECT_NE(programtest::lastScreen(run).find("(Log in)"), std::string::npos) << programtest::lastScreen(run);

    EXPECT_NE(screenAfter(run, "wait-for \"Your account has been deleted.\" 30").find("Your account has been deleted."), std::string::npos)
        << run.output;

    const ProgramRun again = runProgram({"--script", script("signin-second.txt")});
    EXPECT_NE(again.status, 0) << again.output;
    EXPECT_EQ(again.output.find("bottom_navigation_jobs_item_title\n== "), std::string::npos);
}

// Her account's end is the end of her session, whichever call finds it: a deletion whose every try
// lost its answer, carried out by the server only after the read that checks it (she is told it may
// not have been saved), then the next call of her session; or a feed read answered that her account
// is not found. She is back on the landing, told that her account was deleted, and signed out.
TEST_F(ResumeSettingsScriptTest, ACallThatFindsHerAccountGoneEndsHerSession) {
    constexpr const char* kDeleteProfile = "/kestrova.mobile.v2/MobileService/DeleteProfile";
    constexpr const char* kFeed = "/kestrova.mobile.v1/MobileService/GetAdFeed";
    struct Road {
        const char* name;
        const char* script;
        std::function<void(platformserver::PlatformServer&)> arm;
    };
    const std::vector<Road> roads = {
        {"the deletion's every answer lost", "account-deleted-answer-lost.txt",
         [](platformserver::PlatformServer& server) {
             server.injectFault({.path = kDeleteProfile,
                                 .count = 4,
                                 .holdUntil = platformserver::Fault::Hold{programtest::kGetProfile, 1},
                                 .actsAfterCut = true});
         }},
        {"a feed read", "account-gone-feed.txt",
         [](platformserver::PlatformServer& server) {
             server.injectFault({.path = kFeed, .skip = 1, .status = 404, .body = R"({"code":5,"message":"account not found","details":[]})"});
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        road.arm(platform.server());
        const ProgramRun run = runProgram({"--script", script(road.script)});
        ASSERT_EQ(run.status, 0) << run.output;
        const auto told = screenAfter(run, "wait-for \"Your account has been deleted.\" 60");
        EXPECT_NE(told.find("Your account has been deleted."), std::string::npos) << run.output;
        EXPECT_NE(programtest::lastScreen(run).find("(Log in)"), std::string::npos) << programtest::lastScreen(run);
        EXPECT_EQ(programtest::lastScreen(run).find("could not be"), std::string::npos) << "nothing else of her is told";
        // Signed out: the next launch asks nothing of her session.
        const auto profiles = platform.server().requests(programtest::kGetProfile).size();
        const ProgramRun relaunch = runProgram({"--script", script("relaunch-signed-out.txt")});
        ASSERT_EQ(relaunch.status, 0) << relaunch.output;
        EXPECT_EQ(platform.server().requests(programtest::kGetProfile).size(), profiles);
    }
    EXPECT_THROW(platform.server().issueTokens("second@kestrova.test"), std::invalid_argument) << "the deletion was carried out";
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

TEST_F(ResumeSettingsScriptTest, TheFeedsInvitationOpensTheTestOverTheTabsAndLeavesOnceItIsTaken) {
    programtest::promptFromTheFeedForEveryone(platform.server());
    const ProgramRun run = runProgram({"--script", script("online-test-feed.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(screenAfter(run, "wait-for \"Finish the test\" 30").find("=== browser ==="), std::string::npos) << run.output;
    // The browser is printed alone, the feed under it named in one line; "screen" prints both.
    const auto tapped = run.output.find("> tap \"Take the test\"");
    ASSERT_NE(tapped, std::string::npos) << run.output;
    const auto opened = run.output.substr(tapped, run.output.find("> screen", tapped) - tapped);
    EXPECT_NE(opened.find("\n(over the Jobs tab: \"screen\" prints it)\n=== browser ==="), std::string::npos) << opened;
    EXPECT_NE(opened.find("=== browser ==="), std::string::npos) << opened;
    EXPECT_EQ(opened.find("Tabs:"), std::string::npos) << "the feed under it was printed again\n" << opened;
    EXPECT_NE(screenAfter(run, "wait-for \"Finish the test\" 30").find("Tabs:"), std::string::npos) << run.output;
    EXPECT_EQ(platform.server().requests("/api/auth/orlenna/finish").size(), 1u);
    const auto last = programtest::lastScreen(run);
    EXPECT_EQ(last.find("Take the test"), std::string::npos) << last;
    EXPECT_NE(last.find("Jobs*"), std::string::npos) << "back on the feed: " << last;
}

}  // namespace
