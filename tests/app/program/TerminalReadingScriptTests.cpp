// What a person reads and is told at the terminal, through the built program: every element they
// can act on shows its number and what it is (a card its title, a swipe row a swipe, a choice its
// options, a sheet its actions), a name typed short finds the one control it begins, the program's
// commands say what they did, ./run says what it is doing while it builds, and a script that needs
// what its test prepares says so when run on its own.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/ShellScript.h"
#include "tests/support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

// What the program's own code calls things, which a person has no use for.
const std::vector<std::string> kInternals = {"{tap}", "{drag}", "{press}", "] : <", "keyboard dismiss area"};

void expectNoInternals(const std::string& printed) {
    for (const auto& internal : kInternals) EXPECT_EQ(printed.find(internal), std::string::npos) << internal << "\n" << printed;
}

// The line of a printed screen that holds `text`, or "" when none does.
std::string lineWith(const std::string& printed, const std::string& text) {
    const auto at = printed.find(text);
    if (at == std::string::npos) return "";
    const auto start = printed.rfind('\n', at);
    const auto from = start == std::string::npos ? 0 : start + 1;
    return printed.substr(from, printed.find('\n', at) - from);
}

class TerminalReadingScriptTest : public testsupport::PlatformServerTest {};

TEST_F(TerminalReadingScriptTest, CardsReadAsTheirTitlesAndSwipesAndTheShareSheetListsItsActions) {
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    const ProgramRun run = runProgram({"--script", script("terminal-feed-share.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    expectNoInternals(run.output);

    // The sign-in sheet: its fields and buttons are numbered, not the area around them.
    const auto signIn = programtest::printedAfter(run, "screen");
    EXPECT_EQ(lineWith(signIn, "E-mail address: ").rfind("[", 0), 0u) << signIn;
    EXPECT_EQ(signIn.find("\n  ["), std::string::npos) << "nothing wraps the form\n" << signIn;

    // A job card: its swipe row, then the card by its title, then the rest of it.
    const auto feed = programtest::printedAfter(run, "screen", run.output.find("> wait 8"));
    const auto swipe = lineWith(feed, "] (swipe)");
    ASSERT_FALSE(swipe.empty()) << feed;
    const auto next = feed.find('\n', feed.find(swipe)) + 1;
    const std::string card = feed.substr(next, feed.find('\n', next) - next);
    EXPECT_EQ(card.rfind("  [", 0), 0u) << card;
    EXPECT_EQ(card.back(), ')') << card;

    const auto sheet = programtest::printedAfter(run, "tap Share");
    EXPECT_NE(sheet.find("=== share sheet ==="), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("[1] (Close)  [2] (copy)  [3] (mail)  [4] (message)"), std::string::npos) << sheet;
    EXPECT_NE(programtest::printedAfter(run, "pasteboard").find("https://www.kestrova.test/"), std::string::npos)
        << "the copy button copied the offer's link\n" << run.output;
}

TEST_F(TerminalReadingScriptTest, AChoiceShowsItsOptionsAShortNameFindsItsButtonAndTheLocationRowIsNumbered) {
    const ProgramRun run = runProgram({"--script", script("terminal-search-choices.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    expectNoInternals(run.output);

    const auto myJobs = programtest::printedAfter(run, "screen");
    EXPECT_NE(lineWith(myJobs, "<Saved> | Applied").find("[2] "), std::string::npos) << myJobs;

    // The button reads its count; its first word opened it.
    const auto results = programtest::printedAfter(run, "screen", run.output.find("> wait-for \"Trainee Digital marketing\""));
    EXPECT_NE(results.find("(Filters ("), std::string::npos) << results;
    EXPECT_NE(programtest::printedAfter(run, "tap Filters").find("== Filters =="), std::string::npos) << run.output;

    const auto location = programtest::printedAfter(run, "screen", run.output.find("> wait-for search_filter_add_location_placeholder"));
    const auto row = lineWith(location, "Add a city, a region or a country");
    EXPECT_EQ(row.rfind("[", 0), 0u) << "the row that opens the place search has its number\n" << location;
    EXPECT_EQ(row.substr(row.find("] ") + 2), "(Add a city, a region or a country)") << row;
}

TEST_F(TerminalReadingScriptTest, TheProgramSaysWhichServerItTalksToWhatFaultItArmedAndWhatBecameOfEachLink) {
    const ProgramRun run = runProgram({"--script", script("terminal-messages.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("local platform server on " + platform.baseURL() + " (KESTROVA_PLATFORM_URL)"),
              std::string::npos)
        << run.output;
    // A command that changes nothing on screen prints its answer alone.
    for (const char* command :
         {"server", "fault /kestrova.mobile.v1/MobileService/SearchJobAd 503 2", "open javascript:alert(1)"}) {
        const auto printed = programtest::printedAfter(run, command);
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << command << "\n" << printed;
    }
    EXPECT_NE(programtest::printedAfter(run, "fault /kestrova.mobile.v1/MobileService/SearchJobAd 503 2")
                  .find("fault armed: the next 2 calls to /kestrova.mobile.v1/MobileService/SearchJobAd will answer 503"),
              std::string::npos)
        << run.output;
    EXPECT_NE(programtest::printedAfter(run, "open kestrova://action?type=nonsense")
                  .find("The app does not know the link kestrova://action?type=nonsense: it opened nothing."),
              std::string::npos)
        << run.output;
    EXPECT_NE(programtest::printedAfter(run, "open kestrova://action?type=feed")
                  .find("The link kestrova://action?type=feed opened in the app."),
              std::string::npos)
        << run.output;
    EXPECT_NE(programtest::printedAfter(run, "open https://evil.example/x")
                  .find("The link https://evil.example/x is not the app's: it was handed to the browser."),
              std::string::npos)
        << run.output;
    EXPECT_NE(programtest::printedAfter(run, "open javascript:alert(1)")
                  .find("The link javascript:alert(1) was refused: no program opens javascript: links."),
              std::string::npos)
        << run.output;

    // Links at launch: the system starts the app only with its own.
    const ProgramRun launched = runProgram({"--url", "kestrova://action?type=nonsense", "--url",
                                            "https://evil.example/x", "--script", script("start.txt")});
    EXPECT_EQ(launched.status, 0) << launched.output;
    EXPECT_NE(launched.output.find("The app does not know the link kestrova://action?type=nonsense"), std::string::npos)
        << launched.output;
    EXPECT_NE(launched.output.find("The link https://evil.example/x is not the app's: the app starts without it."),
              std::string::npos)
        << launched.output;
}

// The sign-up's password rules each say whether they are met, and the message under the field
// shows once she leaves it; the help button's mail reads as lines, its buttons numbered.
TEST_F(TerminalReadingScriptTest, PasswordRulesSayWhetherTheyAreMetAndTheHelpMailReadsAsLines) {
    const ProgramRun run = runProgram({"--script", script("terminal-signup-reading.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    constexpr const char* kMessage = "Your password does not meet all the rules below.";
    const auto typed = programtest::printedAfter(run, "type Password abc");
    EXPECT_EQ(typed.find(kMessage), std::string::npos) << "she is still typing\n" << typed;
    const auto left = programtest::printedAfter(run, "tap \"E-mail address\"");
    EXPECT_NE(left.find(std::string(kMessage) + "\nAt least 12 characters (not met)\nOne upper-case letter (not met)\n"
                                                "One lower-case letter (met)\nOne number (not met)\n"),
              std::string::npos)
        << left;
    const auto mail = programtest::printedAfter(run, "tap Help");
    EXPECT_NE(mail.find("=== mail ===\nTo: "), std::string::npos) << mail;
    EXPECT_NE(mail.find("Tell us what happened:\n\nAbout this device"), std::string::npos) << mail;
    EXPECT_EQ(mail.find("\\r"), std::string::npos) << mail;
    EXPECT_NE(mail.find("[1] (Cancel)  [2] (Send)"), std::string::npos) << mail;
    EXPECT_EQ(programtest::printedAfter(run, "tap Cancel").find("=== mail ==="), std::string::npos) << run.output;
}

// The feed named as a person reads it: a save made there badges My jobs; a card opens by the
// beginning of its name; a beginning that two names share lists both with their numbers.
TEST_F(TerminalReadingScriptTest, TheSavedJobsBadgeShowsAndANameSharedByTwoListsThem) {
    programtest::promptFromTheFeedForEveryone(platform.server());
    const ProgramRun run = runProgram({"--script", script("terminal-names-feed.txt")});
    EXPECT_EQ(run.status, 1) << "the last line names two elements\n" << run.output;
    const auto saved = programtest::printedAfter(run, "screen");
    EXPECT_NE(lineWith(saved, "Tabs:").find("] My jobs(\u2022)  ["), std::string::npos) << run.output;
    EXPECT_NE(programtest::printedAfter(run, "tap Complete").find("Camille Roussel"), std::string::npos) << run.output;
    const auto refused = programtest::printedAfter(run, "tap My");
    EXPECT_NE(refused.find("! line 24: tap My: Several elements on screen are named \"My\": [1] \"My profile\" ["),
              std::string::npos)
        << refused;
    EXPECT_NE(refused.find("] \"My jobs\"; name one by its number or its whole name"), std::string::npos) << refused;
}

// A fault is what a server can do: a number that is no answer's status, or a count or a delay that
// is none, is refused and says why; the run stops there, nothing armed.
TEST_F(TerminalReadingScriptTest, AFaultThatNoServerCouldAnswerIsRefusedAndSaysWhy) {
    struct Case {
        const char* fault;
        const char* said;
    };
    for (const Case& c :
         {Case{"999", "Not an HTTP status an answer can have: 999"},
          Case{"0", "Not an HTTP status an answer can have: 0"},
          Case{"42", "Not an HTTP status an answer can have: 42"},
          Case{"50O", "Not a status, cut or act-after-cut: 50O"}, Case{"cut 0", "Not a count of calls (1 or more): 0"},
          Case{"act-after-cut soon", "Not a number of seconds from 0 to 3600"}}) {
        const ProgramRun run = runProgram(
            {"--script", programtest::writeScript(
                             platform.home(), "fault-refused.txt",
                             {"wait-for landing_log_in_button_title 30",
                              std::string("fault /kestrova.mobile.v1/MobileService/SearchJobAd ") + c.fault})});
        EXPECT_EQ(run.status, 1) << c.fault << "\n" << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.fault << "\n" << run.output;
        EXPECT_EQ(run.output.find("fault armed"), std::string::npos) << c.fault << "\n" << run.output;
    }
}

// A fault names a path some route of the server serves, or a method of the mobile service by its
// name; one that names neither is refused, saying where the paths are listed, and nothing is armed.
TEST_F(TerminalReadingScriptTest, AFaultNamesAServedPathOrAMethodAndOneOnNoRouteIsRefused) {
    struct Case {
        const char* fault;
        const char* said;
    };
    for (const Case& c :
         {Case{"/nopath 500", "the server refused the fault: no route serves /nopath (\"routes\" lists the paths the "
                              "local server serves; tools/platform-server/README.md describes them)"},
          Case{"nopath 500", "No method of the mobile service is named nopath (\"routes MobileService\" lists them)"}}) {
        const ProgramRun run = runProgram({"--script", programtest::writeScript(platform.home(), "fault-unserved.txt",
                                                                                {"wait-for landing_log_in_button_title 30",
                                                                                 std::string("fault ") + c.fault})});
        EXPECT_EQ(run.status, 1) << c.fault << "\n" << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.fault << "\n" << run.output;
        EXPECT_EQ(run.output.find("fault armed"), std::string::npos) << c.fault << "\n" << run.output;
    }

    const ProgramRun run = runProgram({"--script", programtest::writeScript(platform.home(), "fault-method.txt",
                                                                            {"wait-for landing_log_in_button_title 30",
                                                                             "routes MobileService/GetAd", "fault GetAdFeed 503",
                                                                             "help"})});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(programtest::printedAfter(run, "routes MobileService/GetAd").find("POST /kestrova.mobile.v1/MobileService/GetAdFeed\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("fault armed: the next call to /kestrova.mobile.v1/MobileService/GetAdFeed will answer 503"),
              std::string::npos)
        << run.output;
    const auto help = programtest::printedAfter(run, "help");
    EXPECT_NE(help.find("fault <path|method> <status>|cut|act-after-cut"), std::string::npos) << help;
    EXPECT_NE(help.find("\"routes\" lists the paths"), std::string::npos) << help;
    EXPECT_NE(help.find("routes [text]"), std::string::npos) << help;
}

TEST_F(TerminalReadingScriptTest, AProgramThatStartedItsOwnServerSaysSoAndArmsFaultsOnIt) {
    // As `kestrova` started on its own: no server named, so it starts one inside itself.
    const std::string named = std::getenv("KESTROVA_PLATFORM_URL");
    ::unsetenv("KESTROVA_PLATFORM_URL");
    const ProgramRun run = runProgram({"--script", script("terminal-messages.txt")});
    ::setenv("KESTROVA_PLATFORM_URL", named.c_str(), 1);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto server = programtest::printedAfter(run, "server");
    EXPECT_NE(server.find("local platform server on http://127.0.0.1:"), std::string::npos) << server;
    EXPECT_NE(server.find("started inside this program"), std::string::npos) << server;
    EXPECT_EQ(server.find("(KESTROVA_PLATFORM_URL)"), std::string::npos) << server;
    EXPECT_NE(run.output.find("fault armed: the next 2 calls"), std::string::npos) << run.output;
}

// Scripts whose tests arm what they wait for: run on their own, they say what they need and stop.
TEST_F(TerminalReadingScriptTest, ScriptsThatNeedWhatTheirTestArmsSaySoWhenRunAlone) {
    for (const char* name :
         {"criteria-place.txt", "places-criteria-lyon.txt", "signup-back-while-creating.txt", "terminal-feed-share.txt",
          "relaunch-sends-kept-languages.txt", "relaunch-sends-kept-unsave.txt", "relaunch-sends-kept-save.txt",
          "relaunch-told-signed-out.txt"}) {
        const ProgramRun run = runProgram({"--script", script(name)}, std::chrono::seconds(240), false);
        EXPECT_EQ(run.status, 2) << name << "\n" << run.output;
        EXPECT_NE(run.output.find("needs what its test sets up"), std::string::npos) << name << "\n" << run.output;
        EXPECT_NE(run.output.find("  - the "), std::string::npos) << name << "\n" << run.output;
    }
}

// ./run with a stand-in cmake: configuring succeeds, and building prints the lines of a long build,
// then fails so that nothing is started.
class RunProgressTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    fs::path bin = home.path() / "bin";

    void SetUp() override {
        fs::create_directories(bin);
        std::ofstream stub(bin / "cmake");
        stub << "#!/bin/sh\n"
                "[ \"$1\" = --build ] || exit 0\n"
                "i=1\n"
                "while [ $i -le 40 ]; do echo \"[$i/40] Building CXX object step$i.o\"; i=$((i + 1)); done\n"
                "exit 4\n";
        stub.close();
        fs::permissions(bin / "cmake", fs::perms::owner_all);
    }
};

TEST_F(RunProgressTest, AFirstRunSaysWhatItDoesAndHowFarTheBuildHasCome) {
    const auto run = testsupport::runShellScript(
        std::string(KESTROVA_TEST_DATA_DIR) + "/../../../run", {}, bin, {"KESTROVA_"},
        // One job: the pace is known from the first compile on, whatever the machine's cores.
        {"KESTROVA_HOME=" + home.path().string(), "KESTROVA_RUN_DIR=" + (home.path() / "build").string(),
         "KESTROVA_JOBS=1"});
    EXPECT_NE(run.status, 0) << run.output;
    const std::vector<std::string> steps = {
        "run: checking the packages the build needs",
        "run: first build of kestrova-platform kestrova in " + (home.path() / "build").string() + ": it takes tens of minutes",
        "run: configuring the build in ",
        "run: building kestrova-platform kestrova with ",
        "[1/40] Building CXX object step1.o",
        "run: 4 of 40 build steps done in ",
        "run: 36 of 40 build steps done in ",
    };
    std::size_t at = 0;
    for (const auto& step : steps) {
        const auto found = run.output.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << run.output;
        at = found;
    }
    EXPECT_NE(lineWith(run.output, "run: 4 of 40").find("; at this pace about "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("run: 40 of 40"), std::string::npos) << "a finished build says no more\n" << run.output;
}

}  // namespace
