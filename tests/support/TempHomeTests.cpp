// A test program leaves no home behind in TMPDIR: not one its test never destroyed (a fixture
// leaked, a static), nor one that work of the app outliving its test wrote again after it went.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempHome.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kChild = "KESTROVA_TEMP_HOME_CHILD";

// What a process-wide client does when the program ends: it stores its file in the home it was
// made in, long gone by then.
struct WrittenAtExit {
    fs::path home;
    ~WrittenAtExit() {
        std::error_code ec;
        fs::create_directories(home / "app-groups" / "group.com.kestrova.app", ec);
        std::ofstream(home / "app-groups" / "group.com.kestrova.app" / "Cookies.store") << "cookies";
    }
};

// Run only as the child below: a home written again once its test is over, and a home never
// destroyed.
TEST(TempHomeChild, LeavesHomesBehindIfNothingEndsThem) {
    if (!std::getenv(kChild)) GTEST_SKIP() << "run by TempHome.ATestProgramLeavesNoHomeBehind";
    fs::path first;
    {
        testsupport::TempHome home;
        first = home.path();
    }
    static WrittenAtExit client{first};
    // Never destroyed, as a fixture that a static holds or nothing owns.
    static const auto* const kept = new testsupport::TempHome();
    EXPECT_TRUE(fs::is_directory(kept->path()));
}

TEST(TempHome, ATestProgramLeavesNoHomeBehind) {
    if (std::getenv(kChild)) GTEST_SKIP() << "the child";
    testsupport::TempHome scratch;
    const fs::path tmp = scratch.path() / "tmp";
    fs::create_directories(tmp);

    std::vector<std::string> arguments = {"/proc/self/exe", "--gtest_filter=TempHomeChild.*"};
    std::vector<std::string> environment = {std::string(kChild) + "=1", "TMPDIR=" + tmp.string()};
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        if (entry.rfind("TMPDIR=", 0) != 0 && entry.rfind("KESTROVA_HOME=", 0) != 0) environment.push_back(entry);
    }
    std::vector<char*> argv, envp;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(tmp)) left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.size() << " left, the first " << (left.empty() ? "" : left.front());
}

}  // namespace
