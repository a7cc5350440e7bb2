// The programs as a person runs them, against a local platform server started here on a fresh
// home: cvdrop alone (signed out, a text or a file that is not a PDF, a file too big, a failing
// server), and cvdrop beside a running kestrova, which picks the new profile up when it comes back
// to the foreground.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "clients/KeychainClient/KeychainClient.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kUploadPath = "/kestrova.mobile.v1/MobileService/ResumeUpload";
constexpr const char* kSharedSuite = "group.com.kestrova.app";
constexpr const char* kHandOverKey = "com.kestrova.userProfile.key";

std::string fixture(const char* name) { return std::string(KESTROVA_TEST_DATA_DIR) + "/files/" + name; }
std::string script(const char* name) { return std::string(KESTROVA_TEST_DATA_DIR) + "/scripts/" + name; }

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
    std::optional<foundation::Data> handOver() const {
        auto shared = foundation::UserDefaults::suite(kSharedSuite);
        return shared ? shared->data(kHandOverKey) : std::nullopt;
    }
    static std::string fileBytes(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    int runCvdrop(const std::vector<std::string>& arguments, std::string& output, bool withErrors = false) {
        Process cvdrop(CVDROP_PROGRAM_PATH, arguments, withErrors);
        EXPECT_TRUE(cvdrop.started());
        const int status = cvdrop.finish();
        output = cvdrop.output();
        return status;
    }
};

TEST_F(CvdropProgramTest, AResumeSharedBesideTheRunningAppReachesTheServerAndTheApp) {
    removeDemoResume();
    // kestrova reads its commands from a pipe, so that it stays running between them.
    const fs::path commands = platform.home() / "kestrova-commands";
    ASSERT_EQ(mkfifo(commands.c_str(), 0600), 0);
    Process kestrova(KESTROVA_PROGRAM_PATH, {"--script", commands.string()});
    ASSERT_TRUE(kestrova.started());
    int pipe = -1;
    for (const auto end = std::chrono::steady_clock::now() + 60s; pipe < 0 && std::chrono::steady_clock::now() < end;) {
        pipe = open(commands.c_str(), O_WRONLY | O_NONBLOCK);  // fails until kestrova opens its end
        if (pipe < 0) poll(nullptr, 0, 20);
    }
    ASSERT_GE(pipe, 0) << kestrova.output();
    fcntl(pipe, F_SETFL, 0);
    const auto send = [&](const std::string& text) {
        ASSERT_EQ(write(pipe, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    // Its output is a pipe, written in blocks: "report" flushes it, so the test sees where it is.
    send(fileBytes(std::string(KESTROVA_TEST_DATA_DIR) + "/../../app/program/scripts/signin.txt"));
    send("report signed-in\n");
    ASSERT_TRUE(kestrova.readUntil("report signed-in:")) << kestrova.output();
    EXPECT_NE(kestrova.output().find("] Jobs*"), std::string::npos) << kestrova.output();

    std::string shared;
    EXPECT_EQ(runCvdrop({"--share", fixture("Resume Camille.pdf"), "--script", script("upload.txt")}, shared), 0) << shared;
    EXPECT_NE(shared.find("The share request is complete."), std::string::npos) << shared;

    const auto uploads = platform.server().requests(kUploadPath);
    ASSERT_EQ(uploads.size(), 1u) << shared;
    const auto body = nlohmann::json::parse(uploads[0].body);
    EXPECT_EQ(body.at("file_name"), "Resume Camille.pdf");
    EXPECT_EQ(body.at("file_content"),
              foundation::Data::fromString(fileBytes(fixture("Resume Camille.pdf"))).base64EncodedString());
    const auto record = handOver();
    ASSERT_TRUE(record) << shared;
    EXPECT_EQ(nlohmann::json::parse(record->toString()).at("resume").at("file_name"), "Resume Camille.pdf");

    // Back in the app: the scene becomes active again and the app takes the profile.
    send("background\nforeground\nreport back\n");
    ASSERT_TRUE(kestrova.readUntil("report back:")) << kestrova.output();
    bool consumed = false;
    for (const auto end = std::chrono::steady_clock::now() + 30s; !consumed && std::chrono::steady_clock::now() < end;) {
        consumed = !handOver();
        if (!consumed) poll(nullptr, 0, 20);
    }
    EXPECT_TRUE(consumed);
    // The app's session now holds the new profile: applying offers the shared resume.
    send(fileBytes(script("app-resume.txt")));
    ASSERT_TRUE(kestrova.readUntil("report resume:")) << kestrova.output();
    const auto applying = kestrova.output().substr(kestrova.output().rfind("> tap job_details_two_clicks_apply_button"));
    EXPECT_NE(applying.find("Resume Camille.pdf"), std::string::npos) << applying;
    close(pipe);
    EXPECT_EQ(kestrova.finish(), 0) << kestrova.output();
}

TEST_F(CvdropProgramTest, SignedOutTheButtonIsDisabledAndClosingEndsCleanly) {
    std::string output;
    EXPECT_EQ(runCvdrop({"--share", fixture("Resume Camille.pdf"), "--script", script("signed-out.txt")}, output), 0)
        << output;
    EXPECT_NE(output.find("(Upload as my resume) [disabled]"), std::string::npos) << output;
    EXPECT_NE(output.find("The share request is complete."), std::string::npos) << output;
    EXPECT_TRUE(platform.server().requests(kUploadPath).empty());
}

TEST_F(CvdropProgramTest, WhatCannotBeSentEndsTheRequestOrSaysWhy) {
    signInDirectly();
    std::string output;
    // What is not a PDF is refused before the extension starts, and said so: never a success.
    for (const std::vector<std::string>& shared :
         {std::vector<std::string>{"--share", fixture("notes.txt")},
          std::vector<std::string>{"--text", "My resume is attached"},
          std::vector<std::string>{"--share", fixture("notes.txt"), "--share", fixture("Resume Camille.pdf")}}) {
        std::vector<std::string> arguments = shared;
        arguments.insert(arguments.end(), {"--script", script("not-a-pdf.txt")});
        EXPECT_EQ(runCvdrop(arguments, output, true), 1) << output;
        EXPECT_NE(output.find("was refused: only a PDF file (.pdf) can be shared as a resume"), std::string::npos)
            << output;
        EXPECT_EQ(output.find("The share request is complete."), std::string::npos) << output;
        EXPECT_EQ(output.find("> screen"), std::string::npos) << output;
    }
    EXPECT_NE(output.find("\"notes.txt\" was refused"), std::string::npos) << output;
    EXPECT_TRUE(platform.server().requests(kUploadPath).empty());

    const fs::path big = platform.home() / "big.pdf";
    std::ofstream(big, std::ios::binary) << "%PDF-1.4\n" << std::string(1'572'864 - 9, 'x');
    ASSERT_EQ(fs::file_size(big), 1'572'864u);
    EXPECT_EQ(runCvdrop({"--share", big.string(), "--script", script("too-big.txt")}, output), 0) << output;
    EXPECT_NE(output.find("(Upload as my resume) [disabled]"), std::string::npos) << output;

    platform.server().injectFault({.path = kUploadPath, .status = 500});
    EXPECT_EQ(runCvdrop({"--share", fixture("Resume Camille.pdf"), "--script", script("upload-fails.txt")}, output), 0)
        << output;
    EXPECT_EQ(platform.server().requests(kUploadPath).size(), 1u);
    EXPECT_FALSE(handOver());

    EXPECT_EQ(runCvdrop({"--share", (platform.home() / "absent.pdf").string()}, output), 2);
}

}  // namespace
