// What a person types and reads at the terminal, through the built program: a message typed with
// quotes, a tab and runs of spaces reaches the platform as typed; the share sheet's copy puts the
// offer's link on the pasteboard; and ./run says nothing of a build that had nothing to do.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/ShellScript.h"
#include "tests/support/TempHome.h"
#include "tools/platform-server/routes/JobSeed.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

class TerminalInputScriptTest : public testsupport::PlatformServerTest {
protected:
    // Set on the server before any program starts, so the sign-in run already meets it.
    void SetUp() override { programtest::promptFromTheFeedForEveryone(platform.server()); }

    // A script of these lines, written byte for byte (a tab, trailing spaces) into the test's home.
    std::string writeScript(const std::string& name, const std::vector<std::string>& lines) {
        return programtest::writeScript(platform.home(), name, lines);
    }
};

// An open offer that takes a quick application with a message to the recruiter.
const platformserver::SeedAd& offerTakingAMessageToType(const platformserver::JobSeed& seed) {
    // The reference returned points into the seed's own list, so the caller keeps the seed alive
    // as long as it uses the offer.
    for (const auto& ad : seed.ads()) {
        if (!ad.archived && ad.applyType == 2 && ad.applyFormat == 1) return ad;
    }
    // A reference has no null to return; the exception fails the test with its reason.
    throw std::runtime_error("the seed has no offer taking a message");
}

TEST_F(TerminalInputScriptTest, AMessageTypedWithQuotesTabsAndSpacesReachesThePlatformAsTyped) {
    // This seed is built in the test, apart from the running server: the link below works only
    // while both give an offer the same id.
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    const auto& ad = offerTakingAMessageToType(seed);
    // The two spaces at the end are the end of the script's line too, where trimming would lose
    // them, and \t is a real tab byte here.
    const std::string message = "He said \"double\"\tthen  two spaces, 東京 and é, ending in two  ";
    // The wait-gone keeps the apply tap from landing while the message editor is still up, and the
    // last wait holds the program until the application has gone through.
    const auto typed =
        writeScript("typed-message.txt", {
                                             "wait-for job_details_internal_apply_button 60",
                                             "tap job_details_internal_apply_button",
                                             "wait-for message_button 30",
                                             "tap message_button",
                                             "wait-for button_save_text 30",
                                             "type 3 " + message,
                                             "tap button_save_text",
                                             "wait-gone button_save_text 30",
                                             "tap job_application_apply_button_title",
                                             "wait-for job_application_congratulation_close_button_title 30",
                                         });

    ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);
    const ProgramRun run = runProgram({"--url", "kestrova://action?type=jobAd&id=" + ad.id, "--script", typed});
    ASSERT_EQ(run.status, 0) << run.output;

    // Exactly one: a second would be a repeated application, and with none there is no body to
    // read below.
    const auto applications = platform.server().requests("/kestrova.mobile.v2/MobileService/FastApply");
    ASSERT_EQ(applications.size(), 1u) << run.output;
    // A missing field reads as "" and fails the comparison, with the body printed, instead of
    // throwing.
    EXPECT_EQ(nlohmann::json::parse(applications[0].body).value("cover_letter_text", ""), message)
        << applications[0].body;
    // The echo holds a backslash and a t, two characters, where the request held the tab itself.
    EXPECT_NE(run.output.find("> type 3 He said \"double\"\\tthen  two spaces"), std::string::npos)
        << "the echoed tab reads as \\t\n"
        << run.output;
}

TEST_F(TerminalInputScriptTest, TheShareSheetsCopyPutsTheOffersLinkOnThePasteboard) {
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    const auto open = std::find_if(seed.ads().begin(), seed.ads().end(), [](const auto& ad) { return !ad.archived; });
    ASSERT_NE(open, seed.ads().end());
    const auto& ad = *open;
    // The pasteboard is printed on both sides of the copy, so the link can only be credited to the
    // copy.
    const auto shared = writeScript("share-copy.txt", {
                                                          "wait-for job_details_title 60",
                                                          "pasteboard",
                                                          "tap Share",
                                                          "share copy",
                                                          "pasteboard",
                                                      });
    ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);
    const ProgramRun run = runProgram({"--url", "kestrova://action?type=jobAd&id=" + ad.id, "--script", shared});
    ASSERT_EQ(run.status, 0) << run.output;

    const auto before = run.output.find("pasteboard (change ");
    ASSERT_NE(before, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("(empty)", before), std::string::npos) << "nothing copied yet\n" << run.output;
    // Searching from the echo of "share copy" skips the first pasteboard answer, the empty one.
    const std::string after = programtest::printedAfter(run, "pasteboard", run.output.find("> share copy"));
    EXPECT_NE(after.find("): https://www.kestrova.test/fr/job-offers/"), std::string::npos) << run.output;
    // The link carries only the first eight characters of the offer's id.
    EXPECT_NE(after.find(ad.id.substr(0, 8)), std::string::npos) << run.output;
}

// ./run of this checkout, on a fresh home, with a stand-in cmake whose build step prints `build`
// and ends with `status`.
using QuietRun = testsupport::ShellScriptRun;

QuietRun runWithStandInBuild(const testsupport::TempHome& home, const std::string& build, int status) {
    namespace fs = std::filesystem;
    const fs::path bin = home.path() / "bin";
    fs::create_directories(bin);
    {
        // The inner block closes the file before it is made executable and run; left open, its
        // text could still sit in the buffer.
        std::ofstream stub(bin / "cmake");
        // The build text goes between single quotes, so it must contain none; '%s' prints it as it
        // is, adding no newline. Called without --build first, as for configuring, the stub does
        // nothing and ends with 0.
        stub << "#!/bin/sh\nif [ \"$1\" = --build ]; then\n  printf '%s' '" << build << "'\n  exit " << status
             << "\nfi\n";
    }
    fs::permissions(bin / "cmake", fs::perms::owner_all);
    return testsupport::runShellScript(
        std::string(KESTROVA_TEST_DATA_DIR) + "/../../../run", {}, bin, {"KESTROVA_"},
        {"KESTROVA_HOME=" + home.path().string(), "KESTROVA_RUN_DIR=" + (home.path() / "build").string()});
}

TEST(TerminalRunScript, ABuildWithNothingToDoPrintsNothingAndAFailedBuildShowsWhyAndStops) {
    {
        testsupport::TempHome home;
        const QuietRun quiet = runWithStandInBuild(home, "ninja: no work to do.\n", 0);
        // The build's own line is hidden, yet ./run must not stop there: the next check sees it
        // reach the server's start.
        EXPECT_EQ(quiet.output.find("no work to do"), std::string::npos) << quiet.output;
        // The stand-in built no server: ./run goes on to start one and says it could not.
        EXPECT_NE(quiet.output.find("the local platform server did not start"), std::string::npos) << quiet.output;
    }
    {
        testsupport::TempHome home;
        // Status 0 as in the quiet case, so only the text differs: a build that did something
        // keeps its lines.
        const QuietRun built = runWithStandInBuild(home, "[1/1] Linking CXX executable app/program/kestrova\n", 0);
        EXPECT_NE(built.output.find("[1/1] Linking CXX executable app/program/kestrova"), std::string::npos)
            << built.output;
    }
    {
        testsupport::TempHome home;
        const QuietRun failed =
            runWithStandInBuild(home, "FAILED: app/program/main.cpp.o\nmain.cpp:1: error: boom\n", 1);
        EXPECT_NE(failed.status, 0);
        EXPECT_NE(failed.output.find("FAILED: app/program/main.cpp.o\nmain.cpp:1: error: boom"), std::string::npos)
            << failed.output;
        // With status 0 the first case got as far as the message about the platform server; its
        // absence here shows that status 1 ended ./run before that step.
        EXPECT_EQ(failed.output.find("platform server"), std::string::npos) << "it stopped at the build\n"
                                                                            << failed.output;
    }
}

}  // namespace
