// The programs started as a person starts them, against a local platform server started by the
// fixture on a fresh home, their output read as it comes: shared by the tests that run cvdrop alone
// and those that run it beside a running kestrova.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "clients/KeychainClient/KeychainClient.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/http/CookieStore.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/SignInOwners.h"
#include "tests/support/PlatformServerFixture.h"

extern char** environ;

namespace cvdroptest {

using namespace std::chrono_literals;

// A program started with its standard output (and, when asked, its standard error) on a pipe
// that the test reads as it comes.
class Process {
public:
    Process(const char* program, const std::vector<std::string>& arguments, bool withErrors = false) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        if (withErrors) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        std::vector<std::string> all{program};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
    }
    ~Process() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    const std::string& output() const { return output_; }

    // Reads until the output holds the text (true) or the deadline passes or the output ends.
    bool readUntil(const std::string& text, std::chrono::seconds limit = 120s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (output_.find(text) == std::string::npos) {
            if (!readSome(end)) return false;
        }
        return true;
    }
    // Reads to the end and waits for the exit: the exit status, or -1 when it did not end in time.
    int finish(std::chrono::seconds limit = 240s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (readSome(end)) {
        }
        if (std::chrono::steady_clock::now() >= end) return -1;
        int status = 0;
        waitpid(pid_, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return *status_;
    }

private:
    bool readSome(std::chrono::steady_clock::time_point end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || out_ < 0) return false;
        pollfd fd{out_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
    std::optional<int> status_;
};

// kestrova reading its commands from a pipe, so that it stays running between them. Its output is a
// pipe too, written in blocks: `until` sends "report <label>", which flushes it, and reads up to it.
class RunningApp {
public:
    explicit RunningApp(const std::filesystem::path& commands)
        : commands_(commands), made_(mkfifo(commands.c_str(), 0600) == 0),
          app_(KESTROVA_PROGRAM_PATH, {"--script", commands.string()}) {
        for (const auto end = std::chrono::steady_clock::now() + 60s;
             made_ && app_.started() && pipe_ < 0 && std::chrono::steady_clock::now() < end;) {
            pipe_ = open(commands.c_str(), O_WRONLY | O_NONBLOCK);  // fails until kestrova opens its end
            if (pipe_ < 0) poll(nullptr, 0, 20);
        }
        if (pipe_ >= 0) fcntl(pipe_, F_SETFL, 0);
    }
    ~RunningApp() {
        if (pipe_ >= 0) close(pipe_);
    }
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    bool started() const { return pipe_ >= 0; }
    const std::string& output() const { return app_.output(); }
    void send(const std::string& text) {
        ASSERT_EQ(write(pipe_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Sends the commands, then "report <label>", and reads until the report is printed.
    bool until(const std::string& label, const std::string& commands = {}) {
        send(commands + "report " + label + "\n");
        return app_.readUntil("report " + label + ":");
    }
    // Closes the command pipe and waits for the end: the exit status.
    int finish() {
        close(pipe_);
        pipe_ = -1;
        return app_.finish();
    }

private:
    std::filesystem::path commands_;
    bool made_;
    Process app_;
    int pipe_ = -1;
};

namespace fs = std::filesystem;

inline constexpr const char* kUploadPath = "/kestrova.mobile.v1/MobileService/ResumeUpload";
inline constexpr const char* kSharedSuite = "group.com.kestrova.app";
inline constexpr const char* kHandOverKey = "com.kestrova.userProfile.key";

inline std::string fixture(const char* name) { return std::string(KESTROVA_TEST_DATA_DIR) + "/files/" + name; }
inline std::string script(const char* name) { return std::string(KESTROVA_TEST_DATA_DIR) + "/scripts/" + name; }

class CvdropProgramTest : public testsupport::PlatformServerTest {
protected:
    // Every run of the app takes the same road through the notification pre-prompt.
    void SetUp() override { programtest::promptFromTheFeedForEveryone(platform.server()); }
    // The demo student's profile loses its seeded resume through the platform's own calls, so that
    // the app can only show a resume that came from the share.
    void removeDemoResume() {
        httplib::Client client("127.0.0.1", platform.server().port());
        const auto tokens = platform.server().issueTokens(testsupport::kDemoEmail);
        const auto session = client.Post("/api/mobile/v3/token_to_session",
                                         nlohmann::json{{"token", tokens.accessToken}}.dump(), "application/json");
        ASSERT_TRUE(session && session->status == 200);
        const std::string cookie = session->get_header_value("Set-Cookie");
        const auto deleted = client.Post("/kestrova.mobile.v1/MobileService/ResumeDelete",
                                         httplib::Headers{{"Cookie", cookie.substr(0, cookie.find(';'))}}, "{}",
                                         "application/json");
        ASSERT_TRUE(deleted && deleted->status == 200);
    }
    // The demo student's token in the shared keychain item, as kestrova leaves it after sign-in.
    void signInDirectly() {
        const auto tokens = platform.server().issueTokens(testsupport::kDemoEmail);
        const auto keychain = kestrova::KeychainClient::live(kestrova::KeychainClient::Configuration::staging(true));
        ASSERT_TRUE(keychain.save({tokens.accessToken, tokens.refreshToken, "Bearer", tokens.expiresIn}).awaitValue(10).hasValue());
    }
    std::string storedTokenOwner() { return testsupport::storedTokenOwner(platform.baseURL()); }
    std::string webSessionOwner() { return testsupport::webSessionOwner(platform.baseURL(), kSharedSuite); }
    std::optional<foundation::Data> handOver() const {
        auto shared = foundation::UserDefaults::suite(kSharedSuite);
        return shared ? shared->data(kHandOverKey) : std::nullopt;
    }
    static std::string fileBytes(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    // The demo student signs in in the app, which then offers its notification pre-prompt from the
    // feed, and skips it. The offer comes a moment after the feed shows on the app's clock, which a
    // program reading a pipe moves only as long as its waits last: left open, it comes over the
    // feed, or waits for the feed's return, only in runs whose waits were slow enough.
    static bool signInTheApp(RunningApp& kestrova, const std::string& label) {
        return kestrova.until(label, fileBytes(std::string(KESTROVA_TEST_DATA_DIR) + "/../../app/program/scripts/signin.txt") +
                                         "wait-for Skip 60\ntap Skip\n");
    }
    int runCvdrop(const std::vector<std::string>& arguments, std::string& output, bool withErrors = false) {
        Process cvdrop(CVDROP_PROGRAM_PATH, arguments, withErrors);
        EXPECT_TRUE(cvdrop.started());
        const int status = cvdrop.finish();
        output = cvdrop.output();
        return status;
    }
};

}  // namespace cvdroptest
