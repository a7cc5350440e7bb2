// ./run on a home where another ./run is running says so and stops before it builds, starts a
// server or touches the state and the address file the running one (and its ./share) need.
// The build step is a stand-in `cmake` that only records that it was reached, so the script is
// tested without building anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ShellScript.h"
#include "tests/support/TempHome.h"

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

// A SIGTERM sent to ./run (as `kill` or a service manager sends it) reaches the app, which ends as
// its quit does; the server stops only once the app has ended, and ./run ends with the app's status.
// The build is a stand-in that has nothing to do; the app and the server are stand-ins that record
// what they are asked and when (each ends by itself after a while, should nothing end it).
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
    // The app asks ./run itself to end, then, told so, takes a moment for its quit.
    std::ofstream(build / "app/program/kestrova")
        << "#!/bin/bash\n"
        << "trap 'echo app-told-to-end >>\"" << log.string() << "\"; sleep 0.3; echo app-quit-done >>\"" << log.string()
        << "\"; exit 143' TERM\n"
        << "kill -TERM $PPID\nfor i in $(seq 400); do sleep 0.05; done\necho app-never-told >>\"" << log.string()
        << "\"\n";
    for (const auto& program : {bin / "cmake", build / "tools/platform-server/kestrova-platform", build / "app/program/kestrova"})
        fs::permissions(program, fs::perms::owner_all);

    const ScriptRun ended = run();
    EXPECT_EQ(ended.status, 143) << ended.output;
    std::ifstream recorded(log);
    const std::string order((std::istreambuf_iterator<char>(recorded)), std::istreambuf_iterator<char>());
    EXPECT_EQ(order, "app-told-to-end\napp-quit-done\nserver-stopped\n") << ended.output;
}

}  // namespace
