// Every end of the program but a kill is a quit, through the built program against the local
// platform: she makes a change, and the program ends by `quit`, by the end of its input, or by a
// signal (Ctrl-C, SIGTERM, the SIGHUP of a closed terminal) while a command still waits. Each time
// what she did is sent for her first (a swipe's save still under its "Saved!", her languages whose
// try was cut and whose resend still waits, a profile field), so the server has her change. A
// second Ctrl-C while the program ends cuts its wait short and keeps what has no answer for the
// next launch, as a quit keeps it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

extern char** environ;

namespace {

using json = nlohmann::json;
using programtest::kDeadline;
using programtest::kSave;
using programtest::kSetLanguages;
using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;
using Clock = std::chrono::steady_clock;

// What the student's profile holds on the platform, read through its own calls.
json profileOnTheServer(testsupport::LocalPlatform& platform, const std::string& email) {
    httplib::Client client("127.0.0.1", platform.server().port());
    const auto tokens = platform.server().issueTokens(email);
    const auto session =
        client.Post("/api/mobile/v3/token_to_session", json{{"token", tokens.accessToken}}.dump(), "application/json");
    if (!session || session->status != 200) return json();
    const std::string cookie = session->get_header_value("Set-Cookie");
    const auto answer = client.Post(programtest::kGetProfile, httplib::Headers{{"Cookie", cookie.substr(0, cookie.find(';'))}},
                                    "{}", "application/json");
    if (!answer || answer->status != 200) return json();
    const auto body = json::parse(answer->body);
    return body.contains("profile") ? body.at("profile") : body;
}

std::vector<std::string> languageCodes(testsupport::LocalPlatform& platform, const std::string& email) {
    std::vector<std::string> codes;
    for (const auto& language : profileOnTheServer(platform, email).value("languages", json::array()))
        codes.push_back(language.value("code", ""));
    return codes;
}

// The lines of one of this folder's scripts up to and including `last` (all of them when none is).
std::vector<std::string> scriptLines(const char* name, const std::string& last = "") {
    std::ifstream file(script(name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
        if (line == last) break;
    }
    return lines;
}

// How the program ends once she made her change: the script says when with "report changed".
struct End {
    const char* name;
    int signal;  // 0: the script's own end
    std::vector<std::string> tail;
};
// A wait for what never shows: only the signal ends it.
const std::vector<std::string> kWaitingForTheSignal{"report changed", "wait-for \"never on any screen\" 60"};
const std::vector<End> kEnds{
    {"quit", 0, {"report changed", "quit"}},
    {"end of input", 0, {"report changed"}},
    {"Ctrl-C", SIGINT, kWaitingForTheSignal},
    {"SIGTERM", SIGTERM, kWaitingForTheSignal},
    {"SIGHUP", SIGHUP, kWaitingForTheSignal},
};

// Runs the lines then the end's tail; a signal end sends its signal once the script reported her
// change and `beforeTheSignal` returned.
ProgramRun runEnding(testsupport::LocalPlatform& platform, const std::string& name, std::vector<std::string> lines,
                     const End& end, const std::function<void()>& beforeTheSignal = {}) {
    lines.insert(lines.end(), end.tail.begin(), end.tail.end());
    const auto path = programtest::writeScript(platform.home(), name, lines);
    auto pid = std::make_shared<std::atomic<int>>(0);
    const auto run = runProgram(
        {"--script", path}, std::chrono::seconds(240), true,
        [&](const std::string& line) {
            if (!end.signal || line.rfind("report changed:", 0) != 0) return;
            if (beforeTheSignal) beforeTheSignal();
            ::kill(pid->load(), end.signal);
        },
        {}, [pid](int started) { pid->store(started); });
    return run;
}

// The program at a terminal whose commands come through a pipe, as a person types them: each
// whole line it prints is heard by `onLine`, which may end its input (`endInput`), as a closed
// terminal does. Its status, or -1 when it did not end by itself within the deadline.
int runAtATerminal(const std::vector<std::string>& typed,
                   const std::function<void(const std::string& line, int pid, const std::function<void()>& endInput)>& onLine,
                   std::string& output) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return -1;
    if (::pipe2(out, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(KESTROVA_PROGRAM_PATH), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, KESTROVA_PROGRAM_PATH, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    int input = in[1];
    const auto endInput = [&input] {
        if (input >= 0) ::close(std::exchange(input, -1));
    };
    if (spawned != 0) {
        endInput();
        ::close(out[0]);
        return -1;
    }
    std::string commands;
    for (const auto& line : typed) commands += line + "\n";
    if (::write(input, commands.data(), commands.size()) != static_cast<ssize_t>(commands.size())) endInput();
    const bool late = !programtest::readLinesUntil(out[0], Clock::now() + std::chrono::minutes(4), output,
                                                   [&](const std::string& line) { onLine(line, pid, endInput); });
    endInput();
    ::close(out[0]);
    if (late) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return !late && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}


class ProgramEndsScriptTest : public ::testing::Test {
protected:
    static std::unique_ptr<testsupport::LocalPlatform> freshPlatform() {
        auto platform = std::make_unique<testsupport::LocalPlatform>();
        programtest::promptFromTheFeedForEveryone(platform->server());
        return platform;
    }
    static int statusOf(const End& end) { return end.signal ? 128 + end.signal : 0; }
};

TEST_F(ProgramEndsScriptTest, EveryEndButAKillSendsWhatSheJustDidFirst) {
    // The swipe's save waits under its "Saved!" for three seconds: the end comes well before.
    const auto swipe = scriptLines("saves-swipe-then-quit.txt", "swipe jobad_card_view_cell right");
    // Italian's first try is cut: its resend waits half a second when the end comes.
    auto language = scriptLines("lists-languages-then-quit.txt", "tap \"Professional working proficiency\"");
    language.push_back("tap next_step_button_title");
    // Her first name, saved from the profile's form.
    const auto name = scriptLines("lost-profile-name.txt", "tap button_save_text");
    for (const auto& end : kEnds) {
        SCOPED_TRACE(end.name);
        {
            SCOPED_TRACE("a swipe's save");
            const auto platform = freshPlatform();
            const ProgramRun run = runEnding(*platform, "swipe.txt", swipe, end);
            EXPECT_EQ(run.status, statusOf(end)) << run.output;
            const auto saves = platform->server().requests(kSave);
            ASSERT_EQ(saves.size(), 1u) << "the save never left before the program ended\n" << run.output;
            EXPECT_EQ(saves[0].status, 200) << run.output;
        }
        {
            SCOPED_TRACE("her languages");
            const auto platform = freshPlatform();
            auto& server = platform->server();
            server.injectFault({.path = kSetLanguages, .cutConnection = true});
            const ProgramRun run = runEnding(*platform, "language.txt", language, end, [&server] {
                // The signal comes once the try was cut: the resend is what waits.
                server.waitForArrivals(kSetLanguages, 1, kDeadline);
            });
            EXPECT_EQ(run.status, statusOf(end)) << run.output;
            EXPECT_EQ(languageCodes(*platform, "fresh@kestrova.test"), (std::vector<std::string>{"it"})) << run.output;
        }
        {
            SCOPED_TRACE("a profile field");
            const auto platform = freshPlatform();
            const ProgramRun run = runEnding(*platform, "name.txt", name, end, [&platform] {
                platform->server().waitForArrivals(programtest::kUpdateProfile, 1, kDeadline);
            });
            EXPECT_EQ(run.status, statusOf(end)) << run.output;
            EXPECT_EQ(profileOnTheServer(*platform, testsupport::kDemoEmail).value("first_name", ""), "Camille-Rose")
                << run.output;
        }
    }
}

// Italian's answer held past the program's end, Japanese waiting behind it: a first Ctrl-C starts
// the quit's wait, a second one ends it at once, and the next launch, still signed in, saves her
// languages as a quit would have kept them.
TEST_F(ProgramEndsScriptTest, ASecondCtrlCEndsAtOnceAndKeepsWhatHasNoAnswer) {
    constexpr const char* kRelease = "/logos/schools/ends-release.png";
    const auto platform = freshPlatform();
    auto& server = platform->server();
    server.injectFault({.path = kSetLanguages, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
    auto lines = scriptLines("lists-languages-then-quit.txt");
    ASSERT_EQ(lines.back(), "quit");
    lines.pop_back();
    lines.insert(lines.end(), kWaitingForTheSignal.begin(), kWaitingForTheSignal.end());
    const auto path = programtest::writeScript(platform->home(), "languages.txt", lines);

    auto pid = std::make_shared<std::atomic<int>>(0);
    Clock::time_point firstSignal{};
    const ProgramRun run = runProgram(
        {"--script", path}, std::chrono::seconds(240), true,
        [&](const std::string& line) {
            if (line.rfind("report changed:", 0) == 0) {
                server.waitForHeld(kRelease, 1, kDeadline);
                firstSignal = Clock::now();
                ::kill(pid->load(), SIGINT);
            } else if (line.rfind("(signal 2:", 0) == 0) {
                // The program has begun its end: this one hurries it.
                ::kill(pid->load(), SIGINT);
            }
        },
        {}, [pid](int started) { pid->store(started); });
    const auto ended = Clock::now();
    ASSERT_EQ(run.status, 128 + SIGINT) << run.output;
    // The quit's own wait lasts five seconds while Italian's answer is held.
    EXPECT_LT(ended - firstSignal, std::chrono::seconds(5)) << "the second Ctrl-C did not cut the wait short\n" << run.output;

    // Italian's answer lands once the program is gone: Japanese never left.
    server.countArrival(kRelease);
    ASSERT_TRUE(server.waitForAnswers(kSetLanguages, 1, kDeadline));
    ASSERT_EQ(server.requests(kSetLanguages).size(), 1u) << run.output;
    const ProgramRun relaunch = runProgram({"--script", script("relaunch-sends-kept-languages.txt")});
    ASSERT_EQ(relaunch.status, 0) << "her languages were not kept for the next launch\n" << relaunch.output;
    EXPECT_EQ(languageCodes(*platform, "fresh@kestrova.test"), (std::vector<std::string>{"it", "ja"}));
}

// A closed terminal ends the program's input and sends it SIGHUP, and the end of input may well be
// read first: the program then ends as after its end of input, with what she did sent, and the
// hang-up that comes while it ends still gives the status a shell expects of it.
TEST_F(ProgramEndsScriptTest, AClosedTerminalWhoseInputEndsFirstEndsWithTheHangUpsStatus) {
    constexpr const char* kRelease = "/logos/schools/ends-hang-up-release.png";
    const auto platform = freshPlatform();
    auto& server = platform->server();
    // The save's answer waits until the hang-up has come: the program is still ending then.
    server.injectFault({.path = kSave, .holdUntil = platformserver::Fault::Hold{kRelease, 1}});
    auto typed = scriptLines("saves-swipe-then-quit.txt", "swipe jobad_card_view_cell right");
    typed.push_back("report changed");
    bool hungUp = false;
    std::string output;
    const int status = runAtATerminal(
        typed,
        [&](const std::string& line, int pid, const std::function<void()>& endInput) {
            if (hungUp || line.find("report changed:") == std::string::npos) return;
            hungUp = true;
            endInput();
            // The save leaves as the program ends, its answer held: the end of input came first.
            if (server.waitForHeld(kRelease, 1, kDeadline)) ::kill(pid, SIGHUP);
            server.countArrival(kRelease);
        },
        output);
    ASSERT_TRUE(hungUp) << output;
    EXPECT_EQ(status, 128 + SIGHUP) << output;
    const auto saves = server.requests(kSave);
    ASSERT_EQ(saves.size(), 1u) << output;
    EXPECT_EQ(saves[0].status, 200) << output;
}

}  // namespace
