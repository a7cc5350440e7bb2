// ./run on a home where another ./run is running says so and stops before it builds, starts a
// server or touches the state and the address file the running one (and its ./share) need.
// The build step is a stand-in `cmake` that only records that it was reached, so the script is
// tested without building anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/ShellScript.h"
#include "tests/support/TempHome.h"
#include "tools/platform-server/PlatformServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using ScriptRun = testsupport::ShellScriptRun;

class RunScriptTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    fs::path bin = home.path() / "bin";
    fs::path built = home.path() / "cmake-was-run";

    void SetUp() override {
        fs::create_directories(bin);
        std::ofstream stub(bin / "cmake");
        stub << "#!/bin/sh\ntouch '" << built.string() << "'\nexit 3\n";
        stub.close();
        fs::permissions(bin / "cmake", fs::perms::owner_all);
    }

    // ./run of this checkout with the home and the stand-in build step.
    ScriptRun run() {
        return testsupport::runShellScript(
            std::string(KESTROVA_TEST_DATA_DIR) + "/../../../run", {}, bin, {"KESTROVA_"},
            {"KESTROVA_HOME=" + home.path().string(), "KESTROVA_RUN_DIR=" + (home.path() / "build").string()});
    }

    // The home's entries, by name.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(home.path())) names.insert(entry.path().filename().string());
        return names;
    }
};

// The lock ./run holds for its whole life, taken here as a running ./run (and its server) holds it.
class HeldLock {
public:
    explicit HeldLock(const fs::path& file) : fd_(::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)) {}
    ~HeldLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool take() const { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

private:
    int fd_;
};

TEST_F(RunScriptTest, ASecondRunOnTheSameHomeSaysOneIsRunningAndTouchesNothing) {
    HeldLock running(home.path() / "run.lock");
    ASSERT_TRUE(running.take());
    {
        std::ofstream address(home.path() / "platform-url");
        address << "http://127.0.0.1:41234\n";
    }
    const auto before = entries();

    const ScriptRun second = run();
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find("already running on " + home.path().string()), std::string::npos) << second.output;
    EXPECT_FALSE(fs::exists(built)) << "it went on to build\n" << second.output;
    EXPECT_EQ(entries(), before) << "no state folder, no build folder, nothing new";
    std::ifstream address(home.path() / "platform-url");
    const std::string kept((std::istreambuf_iterator<char>(address)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "http://127.0.0.1:41234\n") << "the running one's address stays for its ./share";
}

TEST_F(RunScriptTest, ARunAloneOnItsHomeGoesOnAndLetsTheLockGoWhenItEnds) {
    const ScriptRun alone = run();
    EXPECT_TRUE(fs::exists(built)) << "it stopped before building\n" << alone.output;
    EXPECT_EQ(alone.output.find("already running"), std::string::npos) << alone.output;
    EXPECT_NE(alone.status, 0) << "the stand-in build step fails";
    HeldLock next(home.path() / "run.lock");
    EXPECT_TRUE(next.take()) << "the ended ./run still holds its home";
}

// A SIGTERM or SIGHUP sent to ./run alone (as `kill` or a service manager sends it) reaches the
// app as it came, and the app ends as its quit does, with that signal's status; the server stops
// only once the app has ended, and ./run ends with the app's status. The build is a stand-in that
// has nothing to do; the app and the server are stand-ins that record what they are asked and when
// (each ends by itself after a while, should nothing end it).
TEST_F(RunScriptTest, ASignalToRunEndsTheAppAsAQuitBeforeTheServerStops) {
    const fs::path build = home.path() / "build";
    const fs::path log = home.path() / "ends.log";
    fs::create_directories(build / "tools/platform-server");
    fs::create_directories(build / "app/program");
    std::ofstream(bin / "cmake") << "#!/bin/sh\nexit 0\n";
    std::ofstream(build / "build.ninja");
    std::ofstream(build / ".ninja_log");
    std::ofstream(build / "run-configuration")
        << "-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DKESTROVA_BENCHMARKS=OFF\n";
    std::ofstream(build / "tools/platform-server/kestrova-platform")
        << "#!/bin/bash\necho 'listening on http://127.0.0.1:9'\n"
        << "trap 'echo server-stopped >>\"" << log.string() << "\"; exit 0' TERM\n"
        << "for i in $(seq 1200); do sleep 0.05; done\n";
    for (const auto& [name, number] : {std::pair{"TERM", SIGTERM}, std::pair{"HUP", SIGHUP}}) {
        SCOPED_TRACE(name);
        fs::remove(log);
        // The app asks ./run itself to end, then, told so, takes a moment for its quit; told by
        // another signal than the one sent, it says so.
        const std::string told = std::to_string(128 + number);
        std::ofstream(build / "app/program/kestrova")
            << "#!/bin/bash\n"
            << "trap 'echo app-told-to-end >>\"" << log.string() << "\"; sleep 0.3; echo app-quit-done >>\"" << log.string()
            << "\"; exit " << told << "' " << name << "\n"
            << "trap 'echo app-told-by-another-signal >>\"" << log.string() << "\"; exit 1' "
            << (number == SIGTERM ? "HUP" : "TERM") << "\n"
            << "kill -" << name << " $PPID\nfor i in $(seq 400); do sleep 0.05; done\necho app-never-told >>\""
            << log.string() << "\"\n";
        for (const auto& program : {bin / "cmake", build / "tools/platform-server/kestrova-platform", build / "app/program/kestrova"})
            fs::permissions(program, fs::perms::owner_all);

        const ScriptRun ended = run();
        EXPECT_EQ(ended.status, 128 + number) << ended.output;
        std::ifstream recorded(log);
        const std::string order((std::istreambuf_iterator<char>(recorded)), std::istreambuf_iterator<char>());
        EXPECT_EQ(order, "app-told-to-end\napp-quit-done\nserver-stopped\n") << ended.output;
    }
}

// ./run in a process group of its own, as a shell starts a foreground job: `onLine` hears each whole
// line it prints (its own and the app's), with the group's id to signal. Its status, or -1 when it
// had not ended by the deadline (it is then asked to end, and killed).
int runInItsOwnGroup(const std::vector<std::string>& arguments, const std::vector<std::string>& added,
                     const fs::path& bin, const std::function<void(const std::string&, pid_t)>& onLine,
                     std::string& output) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry = *e;
        if (entry.rfind("PATH=", 0) == 0 || entry.rfind("PORT=", 0) == 0 || entry.rfind("KESTROVA_", 0) == 0) continue;
        env.emplace_back(entry);
    }
    const char* path = std::getenv("PATH");
    env.push_back("PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
    env.insert(env.end(), added.begin(), added.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{"/bin/bash", std::string(KESTROVA_TEST_DATA_DIR) + "/../../../run"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // In a process group of its own, as a terminal's job.
    posix_spawnattr_t attributes = testsupport::defaultSignalsAttributes(POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return -1;
    }
    const bool late = !programtest::readLinesUntil(out[0], std::chrono::steady_clock::now() + std::chrono::minutes(4),
                                                   output, [&](const std::string& line) { onLine(line, pid); });
    ::close(out[0]);
    if (late) {
        // Its cleanup stops the server, which lives in a session of its own.
        ::kill(-pid, SIGTERM);
        for (int i = 0; i < 100 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i) ::poll(nullptr, 0, 100);
        ::kill(-pid, SIGKILL);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || late || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// What the signed-in student's saved list holds in a state folder the server kept, read by a
// server started on it once the one ./run started has stopped.
std::string savedListKeptIn(const fs::path& state) {
    platformserver::ServerOptions options;
    options.stateDirectory = state;
    platformserver::PlatformServer server(options);
    const int port = server.start();
    httplib::Client client("127.0.0.1", port);
    const auto tokens = server.issueTokens(testsupport::kDemoEmail);
    const auto session = client.Post("/api/mobile/v3/token_to_session",
                                     nlohmann::json{{"token", tokens.accessToken}}.dump(), "application/json");
    std::string listed;
    if (session && session->status == 200) {
        const std::string cookie = session->get_header_value("Set-Cookie");
        const auto answer = client.Post(programtest::kSavedList, httplib::Headers{{"Cookie", cookie.substr(0, cookie.find(';'))}},
                                        nlohmann::json{{"page_size", 20}}.dump(), "application/json");
        if (answer && answer->status == 200) listed = answer->body;
    }
    server.stop();
    return listed;
}

// The terminal's Ctrl-C and hang-up go to its whole foreground process group: ./run and the app it
// started. Through ./run itself, the built app and the built server: she swipes the first card
// right, and the terminal's signal comes while the save still waits under its "Saved!". The app
// ends as its quit does, sending the save, and the server, which the terminal's signal does not
// reach, is there to keep it: a server started on the state folder afterwards holds it.
TEST_F(RunScriptTest, TheTerminalsCtrlCOrHangUpEndsTheAppAsAQuitAndTheServerKeepsItsWrite) {
    const fs::path build = home.path() / "build";
    fs::create_directories(build / "tools/platform-server");
    fs::create_directories(build / "app/program");
    std::ofstream(bin / "cmake") << "#!/bin/sh\nexit 0\n";
    std::ofstream(build / "build.ninja");
    std::ofstream(build / ".ninja_log");
    std::ofstream(build / "run-configuration")
        << "-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DKESTROVA_BENCHMARKS=OFF\n";
    fs::create_symlink(KESTROVA_PLATFORM_PROGRAM_PATH, build / "tools/platform-server/kestrova-platform");
    fs::create_symlink(KESTROVA_PROGRAM_PATH, build / "app/program/kestrova");

    // The feed offers the notification pre-prompt to every student once the test has told the
    // server so, which the script waits for before it signs in.
    constexpr const char* kFlagsSet = "/logos/schools/run-flags-set.png";
    std::vector<std::string> lines{std::string("wait-for-request ") + kFlagsSet + " 1 60"};
    {
        std::ifstream swipe(programtest::script("saves-swipe-then-quit.txt"));
        for (std::string line; std::getline(swipe, line) && line != "quit";) lines.push_back(line);
    }
    lines.insert(lines.end(), {"report changed", "wait-for \"never on any screen\" 60"});

    for (const int signal : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        // A home of its own: the app's and the server's state start afresh for each signal.
        const fs::path runHome = home.path() / ("home-" + std::to_string(signal));
        fs::create_directories(runHome);
        const auto script = programtest::writeScript(runHome, "swipe.txt", lines);
        bool signalled = false;
        std::string output;
        const int status = runInItsOwnGroup(
            {"--script", script},
            {"KESTROVA_HOME=" + runHome.string(), "KESTROVA_RUN_DIR=" + build.string(), "KESTROVA_SCRIPT_NEEDS_MET=1"},
            bin,
            [&](const std::string& line, pid_t group) {
                if (line.rfind("local platform server on http://127.0.0.1:", 0) == 0) {
                    const int port = std::atoi(line.c_str() + line.rfind(':') + 1);
                    programtest::promptFromTheFeedForEveryone(port);
                    httplib::Client("127.0.0.1", port).Get(kFlagsSet);
                } else if (line.rfind("report changed:", 0) == 0 && !signalled) {
                    signalled = true;
                    ::kill(-group, signal);
                }
            },
            output);
        ASSERT_TRUE(signalled) << output;
        EXPECT_EQ(status, 128 + signal) << output;
        EXPECT_FALSE(fs::exists(runHome / "platform-url")) << "the server's address outlived it";
        EXPECT_NE(savedListKeptIn(runHome / "platform").find(programtest::kFirstOffer), std::string::npos)
            << "the server stopped before the app's quit sent the save\n" << output;
    }
}

}  // namespace
