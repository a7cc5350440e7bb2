// The program as a person uses it: at a terminal, where time is the real clock and the screen
// moves by itself (no "wait"), and across two starts on the same home and server state folder,
// where the student stays signed in with their saves.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/TempHome.h"
#include "tools/platform-server/routes/JobSeed.h"

extern char** environ;

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;
using Clock = std::chrono::steady_clock;

// kestrova on a pseudo-terminal: what a person types goes to its input, what it prints is read
// back. Every wait has a deadline far above a normal run; nothing sleeps.
class Terminal {
public:
    Terminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const char* slave = ::ptsname(master_);
        if (!slave) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, slave, O_RDWR, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, slave, O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, master_);
        char program[] = KESTROVA_PROGRAM_PATH;
        char* argv[] = {program, nullptr};
        if (::posix_spawn(&pid_, KESTROVA_PROGRAM_PATH, &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Terminal() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    bool started() const { return pid_ > 0; }

    void type(const std::string& line) {
        sent_ = output_.size();
        const std::string text = line + "\n";
        ASSERT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Reads until the text shows after the last typed line; false when the deadline passes.
    bool waitFor(const std::string& text, std::chrono::seconds deadline = std::chrono::seconds(60)) {
        const auto end = Clock::now() + deadline;
        while (output_.find(text, sent_) == std::string::npos) {
            if (!readSome(end)) return false;
        }
        return true;
    }
    // Waits for the program to end by itself: its exit status, or -1 past the deadline.
    int waitForExit(std::chrono::seconds deadline = std::chrono::seconds(60)) {
        const auto end = Clock::now() + deadline;
        while (Clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            readSome(std::min(end, Clock::now() + std::chrono::milliseconds(100)));
        }
        return -1;
    }
    const std::string& output() const { return output_; }

private:
    bool readSome(Clock::time_point end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left)) <= 0) return Clock::now() < end;
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    int master_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    std::string output_;
    std::size_t sent_ = 0;
};

class LiveRunTest : public testsupport::PlatformServerTest {};

TEST_F(LiveRunTest, AtATerminalTheScreenMovesByItselfFromTheSplashToTheSignedInTabs) {
    programtest::promptFromTheFeedForEveryone(platform.server());
    Terminal terminal;
    ASSERT_TRUE(terminal.started());
    // The splash gives way to the landing screen, and each answer of the server shows, with no
    // command typed to let time pass.
    ASSERT_TRUE(terminal.waitFor("(Log in)")) << terminal.output();
    terminal.type("help");
    ASSERT_TRUE(terminal.waitFor("append <field> <text>")) << terminal.output();
    terminal.type("tap Log in");
    ASSERT_TRUE(terminal.waitFor("E-mail address: \"\"")) << terminal.output();
    terminal.type("type \"E-mail address\" demo@kestrova.test");
    terminal.type("tap Next");
    ASSERT_TRUE(terminal.waitFor("Password: \"\"")) << "the web sign-in opens on its own\n" << terminal.output();
    terminal.type("type Password Demo-Student-2024");
    terminal.type("tap Sign in");
    // The notification sheet over the tabs: the sheet is printed, the tabs named under it.
    ASSERT_TRUE(terminal.waitFor("(over the Jobs tab")) << "the tabs come on their own\n" << terminal.output();
    terminal.type("tap Skip");
    ASSERT_TRUE(terminal.waitFor("Jobs*")) << terminal.output();
    ASSERT_TRUE(terminal.waitFor("of your criteria")) << "and the feed's cards\n" << terminal.output();
    // The one wait of the run, refused: waits are capped at an hour.
    terminal.type("wait 99999");
    ASSERT_TRUE(terminal.waitFor("at most 3600 seconds")) << terminal.output();
    terminal.type("quit");
    EXPECT_EQ(terminal.waitForExit(), 0) << terminal.output();
    EXPECT_GE(platform.server().requests("/kestrova.mobile.v1/MobileService/GetAdFeed").size(), 1u);
}

// What the first start saves, the second start on the same home and state folder shows.
TEST(LastingRunTest, ASecondStartOnTheSameHomeStaysSignedInAndKeepsASavedJob) {
    testsupport::TempHome state;
    const std::filesystem::path home = state.path() / "home";
    std::filesystem::create_directories(home);
    platformserver::ServerOptions options;
    options.stateDirectory = state.path() / "platform";
    constexpr const char* kSave = "/kestrova.mobile.v1/MobileService/SaveJobAd";

    std::string savedId;
    {
        testsupport::LocalPlatform first(options);
        ::setenv("KESTROVA_HOME", home.c_str(), 1);
        programtest::promptFromTheFeedForEveryone(first.server());
        const std::filesystem::path saveScript = state.path() / "save.txt";
        // The pre-prompt comes a moment after the feed shows, its cards or not: not now.
        std::ofstream(saveScript) << "wait-for Skip 60\n"
                                     "tap Skip\n"
                                     "wait-for jobad_card_view_cell 60\n"
                                     "wait-for \"of your criteria\" 60\n"
                                     "toggle jobad_card_view_save_button\n"
                                     "wait 3\n"
                                     "wait-for-request "
                                  << kSave << " 1 60\n";
        ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);
        const ProgramRun saved = runProgram({"--script", saveScript.string()});
        ASSERT_EQ(saved.status, 0) << saved.output;
        const auto requests = first.server().requests(kSave);
        ASSERT_EQ(requests.size(), 1u);
        savedId = nlohmann::json::parse(requests[0].body).at("job_ad_id");
        for (auto& c : savedId) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    const auto* ad = seed.ad(savedId);
    ASSERT_NE(ad, nullptr) << savedId;

    testsupport::LocalPlatform second(options);
    ::setenv("KESTROVA_HOME", home.c_str(), 1);
    const std::filesystem::path openScript = state.path() / "open.txt";
    std::ofstream(openScript) << "wait-for bottom_navigation_jobs_item_title 60\n"
                                 "tap bottom_navigation_saved_item_title\n"
                                 "wait-for \""
                              << ad->title << "\" 60\nscreen\n";
    const ProgramRun again = runProgram({"--script", openScript.string()});
    ASSERT_EQ(again.status, 0) << "signed in, the saved job in My jobs\n" << again.output;
    EXPECT_EQ(second.server().requests("/oauth2/v1/token").size(), 0u) << "no new sign-in was needed";
}

}  // namespace
