// The program's start as a student who signed in earlier sees it: from process start to the start
// screen, and to the tab bar with the feed shown; the round trips to the platform up to each point
// and the resident memory once the feed shows. Each iteration is one launch of the built program
// against the in-process local platform; the program prints "report <label>" lines when a script
// reaches each point, and this side times their arrival.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tests/support/PlatformServerFixture.h"

extern char** environ;

namespace {

struct Checkpoint {
    double milliseconds = 0;
    std::size_t roundTrips = 0;
    double residentKilobytes = 0;
};

std::string script(const char* name) { return std::string(KESTROVA_TEST_DATA_DIR) + "/scripts/" + name; }

// Runs the program with a script; for each "report <label>: rss <n> kB" line, the time since the
// spawn and the requests the platform had received when the line arrived.
std::map<std::string, Checkpoint> launch(testsupport::LocalPlatform& platform, const char* scriptName) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> all{KESTROVA_PROGRAM_PATH, "--script", script(scriptName)};
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::size_t before = platform.server().requests().size();
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, KESTROVA_PROGRAM_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " KESTROVA_PROGRAM_PATH);
    }
    std::map<std::string, Checkpoint> checkpoints;
    std::string output;
    std::string pending;
    const auto deadline = start + std::chrono::seconds(240);
    char buffer[4096];
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fd{fds[0], POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        const auto arrived = std::chrono::steady_clock::now();
        output.append(buffer, static_cast<std::size_t>(n));
        pending.append(buffer, static_cast<std::size_t>(n));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.rfind("report ", 0) != 0) continue;
            const auto colon = line.find(": rss ");
            if (colon == std::string::npos) continue;
            Checkpoint point;
            point.milliseconds = std::chrono::duration<double, std::milli>(arrived - start).count();
            point.roundTrips = platform.server().requests().size() - before;
            point.residentKilobytes = std::strtod(line.c_str() + colon + 6, nullptr);
            checkpoints[line.substr(7, colon - 7)] = point;
        }
    }
    close(fds[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the program failed:\n" + output);
    return checkpoints;
}

void BM_ProgramStartToFeed(benchmark::State& state) {
    testsupport::LocalPlatform platform;
    // The scripts' needs ("# needs:" lines: a signed-in student) are what this benchmark sets up.
    ::setenv("KESTROVA_SCRIPT_NEEDS_MET", "1", 1);
    try {
        launch(platform, "signin.txt");  // leaves the student's token in this home
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    std::vector<std::map<std::string, Checkpoint>> runs;
    for (auto _ : state) {
        try {
            runs.push_back(launch(platform, "start-signed-in.txt"));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    // The best of the launches: the figure least disturbed by the rest of the machine.
    auto best = [&](const char* label, auto field) {
        double value = -1;
        for (const auto& run : runs) {
            const auto found = run.find(label);
            if (found == run.end()) continue;
            const double v = static_cast<double>(field(found->second));
            if (value < 0 || v < value) value = v;
        }
        return value;
    };
    state.counters["start_screen_ms"] = best("start", [](const Checkpoint& c) { return c.milliseconds; });
    state.counters["start_screen_round_trips"] = best("start", [](const Checkpoint& c) { return c.roundTrips; });
    state.counters["feed_ms"] = best("feed", [](const Checkpoint& c) { return c.milliseconds; });
    state.counters["feed_round_trips"] = best("feed", [](const Checkpoint& c) { return c.roundTrips; });
    state.counters["feed_rss_kB"] = best("feed", [](const Checkpoint& c) { return c.residentKilobytes; });
}
BENCHMARK(BM_ProgramStartToFeed)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
