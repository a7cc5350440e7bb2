// Runs the built program with a script, as CI and a person would, against a local platform server
// started here on a free port with a fresh KESTROVA_HOME, and reads what it printed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/PlatformServerFixture.h"

extern char** environ;

namespace {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not end by itself within the deadline
    std::string output;
};

// Starts the program with the arguments and reads its standard output to the end. The deadline is
// far above any plausible run; a program still running then is killed and reported.
ProgramRun runProgram(const std::vector<std::string>& arguments,
                      std::chrono::seconds deadline = std::chrono::seconds(240)) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> all{KESTROVA_PROGRAM_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, KESTROVA_PROGRAM_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    ProgramRun run;
    if (spawned != 0) {
        close(pipeFds[0]);
        run.output = "cannot start " KESTROVA_PROGRAM_PATH;
        return run;
    }
    const auto end = std::chrono::steady_clock::now() + deadline;
    bool timedOut = false;
    char buffer[4096];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string script(const char* name) { return std::string(KESTROVA_TEST_DATA_DIR) + "/scripts/" + name; }

class ProgramScriptTest : public testsupport::PlatformServerTest {};

TEST_F(ProgramScriptTest, AScriptRunsTheAppAgainstAFreshLocalPlatform) {
    const ProgramRun run = runProgram({"--script", script("start.txt")});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("> screen"), std::string::npos) << run.output;
}

TEST_F(ProgramScriptTest, TheDemoStudentSignsInThroughTheWebSessionAndReachesTheTabBar) {
    const ProgramRun run = runProgram({"--script", script("signin.txt")});
    EXPECT_EQ(run.status, 0) << run.output;
    const auto screen = run.output.rfind("> screen");
    ASSERT_NE(screen, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Tabs:  [1] Jobs*  [2] My jobs  [3] Search  [4] Events", screen), std::string::npos)
        << run.output;
    EXPECT_EQ(platform.server().requests("/oauth2/v1/token").size(), 1u) << run.output;
}

TEST_F(ProgramScriptTest, ALinkAtLaunchTakesTheSignedInStudentToItsTab) {
    // The first run signs in and leaves the token in this home; the second opens with the link.
    ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);
    const ProgramRun run = runProgram({"--url", "kestrova://action?type=saved", "--script", script("launch-link.txt")});
    EXPECT_EQ(run.status, 0) << run.output;
    const auto screen = run.output.rfind("> screen");
    ASSERT_NE(screen, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Tabs:  [1] Jobs  [2] My jobs*  [3] Search  [4] Events", screen), std::string::npos)
        << run.output;
}

TEST_F(ProgramScriptTest, AFailingCommandStopsTheScriptWithAnErrorStatus) {
    const ProgramRun run = runProgram({"--script", script("fails.txt")});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("! line 2: tap nothing_with_this_name"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("never reached"), std::string::npos) << run.output;
}

TEST_F(ProgramScriptTest, AnUnknownArgumentIsRefused) {
    const ProgramRun run = runProgram({"--no-such-option"});
    EXPECT_EQ(run.status, 2);
}

}  // namespace
