// What a person meets at the terminal beyond the screens themselves: the address line of a page
// opened signed in keeps its token off the screen; the app's own web link given to `open` while
// the app runs opens in the app; `fault` reaches the program's own embedded server after a
// sign-in; and ./run on a built tree starts without configuring or printing anything of the build,
// while a build that does work shows its lines as they come, through a pipe too.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/ShellScript.h"
#include "tests/support/TempHome.h"
#include "tools/platform-server/routes/JobSeed.h"

namespace {

namespace fs = std::filesystem;

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

class TerminalRoadsScriptTest : public testsupport::PlatformServerTest {
protected:
    void SetUp() override { programtest::promptFromTheFeedForEveryone(platform.server()); }
};

TEST_F(TerminalRoadsScriptTest, TheOnlineTestsAddressLineMasksTheStudentsTokenWhileThePageGetsIt) {
    const ProgramRun run = runProgram({"--script", script("online-test-feed.txt")});
    ASSERT_EQ(run.status, 0) << run.output;

    const auto opened = platform.server().requests("/api/auth/orlenna/qz-cookie");
    ASSERT_FALSE(opened.empty());
    const auto token = opened.front().query.find("token");
    ASSERT_NE(token, opened.front().query.end());
    ASSERT_FALSE(token->second.empty());
    EXPECT_EQ(run.output.find(token->second), std::string::npos) << "the access token is on screen";

    const auto browser = run.output.find("=== browser ===");
    ASSERT_NE(browser, std::string::npos) << run.output;
    const auto line = run.output.substr(browser, run.output.find('\n', run.output.find('\n', browser) + 1) - browser);
    EXPECT_NE(line.find("/api/auth/orlenna/qz-cookie?redirect=/account&token=\u2022\u2022\u2022&webview=1"), std::string::npos)
        << "the address line still says which page it is\n"
        << line;
}

TEST_F(TerminalRoadsScriptTest, TheAppsOwnWebLinkOpenedWhileItRunsOpensTheOfferInTheApp) {
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    const platformserver::SeedAd* offer = nullptr;
    for (const auto& ad : seed.ads()) {
        if (!ad.archived) {
            offer = &ad;
            break;
        }
    }
    ASSERT_NE(offer, nullptr);
    // As `share copy` gives it, with and without the tracking query the share sheet adds.
    const std::string link = "https://www.kestrova.test/fr/job-offers/shared-offer-" + offer->id.substr(0, 8);
    ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);
    const auto opened = programtest::writeScript(platform.home(), "terminal-roads-open.txt", {
                                                                   "wait-for bottom_navigation_jobs_item_title 60",
                                                                   "open " + link + "?utm_source=share&utm_medium=app",
                                                                   "wait-for job_details_title 60",
                                                                   "screen",
                                                                   "back",
                                                                   "wait-for bottom_navigation_jobs_item_title 30",
                                                                   "open " + link,
                                                                   "wait-for job_details_title 60",
                                                                   "screen",
                                                               });
    const ProgramRun run = runProgram({"--script", opened});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(platform.server().requests("/kestrova.mobile.v2/MobileService/ParseUrl").size(), 2u);
    const auto first = programtest::printedAfter(run, "screen");
    EXPECT_NE(first.find(offer->title), std::string::npos) << run.output;
    EXPECT_NE(programtest::lastScreen(run).find(offer->title), std::string::npos) << run.output;
}

// KESTROVA_PLATFORM_URL unset while it lives: the program starts its own embedded server.
class WithoutPlatformURL {
public:
    WithoutPlatformURL() {
        if (const char* value = std::getenv("KESTROVA_PLATFORM_URL")) previous_ = value;
        ::unsetenv("KESTROVA_PLATFORM_URL");
    }
    ~WithoutPlatformURL() {
        if (previous_) ::setenv("KESTROVA_PLATFORM_URL", previous_->c_str(), 1);
    }

private:
    std::optional<std::string> previous_;
};

TEST(TerminalEmbeddedServer, AFaultTypedAfterASignInIsArmedOnTheProgramsOwnServer) {
    testsupport::TempHome home;
    const WithoutPlatformURL embedded;
    const auto path = home.path() / "terminal-roads-fault.txt";
    {
        // Signed in, the app's connections to its server are open and kept alive.
        std::ifstream signin(script("signin.txt"));
        std::ofstream file(path);
        file << signin.rdbuf() << "fault /kestrova.mobile.v1/MobileService/GetAdFeed 500\n";
    }
    const ProgramRun run = runProgram({"--script", path.string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("> fault /kestrova.mobile.v1/MobileService/GetAdFeed 500"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("! the server"), std::string::npos) << run.output;
}

// ./run of this checkout on a home whose build folder the stand-in cmake "configures" (it makes
// build.ninja) and "builds" (it prints `build`): every call is recorded, one line each.
class RelaunchTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    fs::path bin = home.path() / "bin";
    fs::path calls = home.path() / "cmake-calls";
    fs::path build = home.path() / "build";

    void standInBuild(const std::string& output, const std::string& before = "") {
        fs::create_directories(bin);
        {
            std::ofstream stub(bin / "cmake");
            stub << "#!/bin/sh\necho \"$*\" >>'" << calls.string() << "'\n"
                 << "if [ \"$1\" = --build ]; then\n"
                 << before << "  printf '%s' '" << output << "'\n  exit 0\nfi\n"
                 << "mkdir -p '" << build.string() << "' && touch '" << (build / "build.ninja").string() << "'\n";
        }
        fs::permissions(bin / "cmake", fs::perms::owner_all);
    }
    std::vector<std::string> recordedCalls() const {
        std::vector<std::string> lines;
        std::ifstream in(calls);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    testsupport::ShellScriptRun run() {
        return testsupport::runShellScript(std::string(KESTROVA_TEST_DATA_DIR) + "/../../../run", {}, bin, {"KESTROVA_"},
                                           {"KESTROVA_HOME=" + home.path().string(), "KESTROVA_RUN_DIR=" + build.string()});
    }
};

TEST_F(RelaunchTest, ARelaunchOfAnUnchangedTreeConfiguresNothingAndPrintsNothingOfTheBuild) {
    // What the build prints on a tree where nothing changed: its check of the globbed folders.
    standInBuild("[0/1] Re-checking globbed directories...\nninja: no work to do.\n");
    const auto first = run();
    ASSERT_EQ(recordedCalls().size(), 2u) << "configured, then built\n" << first.output;
    fs::remove(calls);

    const auto again = run();
    const auto relaunch = recordedCalls();
    ASSERT_EQ(relaunch.size(), 1u) << again.output;
    EXPECT_EQ(relaunch[0].rfind("--build ", 0), 0u) << relaunch[0];
    EXPECT_EQ(again.output.find("Re-checking"), std::string::npos) << again.output;
    EXPECT_EQ(again.output.find("ninja"), std::string::npos) << again.output;
    // The stand-in built no server: ./run goes on to start one and says it could not.
    EXPECT_NE(again.output.find("the local platform server did not start"), std::string::npos) << again.output;
}

TEST_F(RelaunchTest, AShareOnTheFolderTheAppConfiguredConfiguresNothingAndPrintsNothingOfTheBuild) {
    standInBuild("[0/1] Re-checking globbed directories...\nninja: no work to do.\n");
    run();
    fs::remove(calls);
    const fs::path pdf = home.path() / "cv.pdf";
    std::ofstream(pdf) << "%PDF-1.4\n";
    const auto shared = testsupport::runShellScript(
        std::string(KESTROVA_TEST_DATA_DIR) + "/../../../share", {pdf.string()}, bin, {"KESTROVA_"},
        {"KESTROVA_HOME=" + home.path().string(), "KESTROVA_RUN_DIR=" + build.string(),
         "KESTROVA_PLATFORM_URL=http://127.0.0.1:9"});
    const auto recorded = recordedCalls();
    ASSERT_EQ(recorded.size(), 1u) << "built only, on the folder ./run configured\n" << shared.output;
    EXPECT_EQ(recorded[0].rfind("--build ", 0), 0u) << recorded[0];
    EXPECT_NE(recorded[0].find("cvdrop"), std::string::npos) << recorded[0];
    EXPECT_EQ(shared.output.find("Re-checking"), std::string::npos) << shared.output;
    EXPECT_EQ(shared.output.find("ninja"), std::string::npos) << shared.output;
}

TEST_F(RelaunchTest, ABuildThatDoesWorkShowsItsCheckAndItsLines) {
    standInBuild("[0/3] Re-checking globbed directories...\n[1/3] Re-running CMake...\n[3/3] Linking CXX executable app/program/kestrova\n");
    const auto built = run();
    EXPECT_NE(built.output.find("[0/3] Re-checking globbed directories...\n[1/3] Re-running CMake...\n[3/3] Linking CXX "
                                "executable app/program/kestrova\n"),
              std::string::npos)
        << built.output;
}

// Reads what `fd` gives until `text` is in it or the deadline passes; what was read.
std::string readUntil(int fd, const std::string& text, std::chrono::seconds deadline) {
    std::string read;
    const auto end = std::chrono::steady_clock::now() + deadline;
    char buffer[4096];
    while (read.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0) break;
        read.append(buffer, static_cast<std::size_t>(count));
    }
    return read;
}

TEST_F(RelaunchTest, TheBuildsLinesComeThroughAPipeWhileItIsStillBuilding) {
    // The stand-in build prints its first line, then waits for the test to have read it.
    const fs::path gate = home.path() / "gate";
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    standInBuild("[2/2] Linking CXX executable app/program/kestrova\n",
                 "  printf '[1/2] Building CXX object app/program/main.cpp.o\\n'\n  read line <'" + gate.string() + "'\n");
    const std::string command = "PATH='" + bin.string() + "':\"$PATH\" KESTROVA_HOME='" + home.path().string() +
                                "' KESTROVA_RUN_DIR='" + build.string() + "' bash '" + KESTROVA_TEST_DATA_DIR +
                                "/../../../run' </dev/null 2>&1";
    // Held open for writing until the script has ended: the stand-in's read waits for the line.
    const int open = ::open(gate.c_str(), O_RDWR);
    ASSERT_GE(open, 0);
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    const std::string early = readUntil(::fileno(pipe), "main.cpp.o\n", std::chrono::seconds(60));
    // Let the build end whatever was read.
    [[maybe_unused]] const auto written = ::write(open, "go\n", 3);
    std::string rest;
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) rest.append(buffer, count);
    ::pclose(pipe);
    ::close(open);
    EXPECT_NE(early.find("[1/2] Building CXX object app/program/main.cpp.o\n"), std::string::npos)
        << "the first line came only once the build ended\n"
        << early << rest;
    EXPECT_EQ(early.find("[2/2]"), std::string::npos) << early;
    EXPECT_NE((early + rest).find("[2/2] Linking CXX executable app/program/kestrova"), std::string::npos) << early + rest;
}

// The programs' bundle step in a project of its own: built a second time with nothing changed, it
// runs nothing; a string table edited since is copied again.
TEST(ProgramBundle, IsCopiedWhenAResourceChangedAndOnlyThen) {
    testsupport::TempHome home;
    const fs::path source = home.path() / "source";
    const fs::path resources = source / "Resources" / "en.lproj";
    fs::create_directories(resources);
    {
        std::ofstream(source / "main.c") << "int main(void) { return 0; }\n";
        std::ofstream(resources / "Localizable.strings") << "\"a\" = \"A\";\n";
        std::ofstream(source / "CMakeLists.txt")
            << "cmake_minimum_required(VERSION 3.20)\nproject(BundleStep VERSION 1.0 LANGUAGES C)\n"
            << "include(" << KESTROVA_TEST_DATA_DIR << "/../../../platform/foundation/KestrovaBundle.cmake)\n"
            << "add_executable(program main.c)\n"
            << "kestrova_bundle(TARGET program IDENTIFIER com.example.program RESOURCES ${PROJECT_SOURCE_DIR}/Resources)\n";
    }
    const fs::path build = home.path() / "build";
    const auto sh = [](const std::string& command) {
        std::string output;
        FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
        if (!pipe) return output;
        char buffer[4096];
        for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, count);
        ::pclose(pipe);
        return output;
    };
    const std::string configure = sh("cmake -S '" + source.string() + "' -B '" + build.string() + "' -G Ninja");
    ASSERT_TRUE(fs::exists(build / "build.ninja")) << configure;
    const std::string buildIt = "cmake --build '" + build.string() + "'";
    const std::string first = sh(buildIt);
    ASSERT_TRUE(fs::exists(build / "program.bundle" / "en.lproj" / "Localizable.strings")) << first;

    const std::string unchanged = sh(buildIt);
    EXPECT_NE(unchanged.find("ninja: no work to do."), std::string::npos) << unchanged;

    std::ofstream(resources / "Localizable.strings") << "\"a\" = \"B\";\n";
    const std::string edited = sh(buildIt);
    std::ifstream copied(build / "program.bundle" / "en.lproj" / "Localizable.strings");
    const std::string text((std::istreambuf_iterator<char>(copied)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "\"a\" = \"B\";\n") << edited;
}

}  // namespace
