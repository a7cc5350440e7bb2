/*
 * Runs the platform server as a separate process and checks it from outside: through its standard
 * output, one HTTP request and its log file. The port travels from the child's first printed line
 * into the client, so no request can be sent before that line is read. The log is opened only
 * after the process has ended, so its content is final by then.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/tools/platform-server/ServerClient.h"

extern char** environ;

namespace platformserver::test {
namespace {

TEST(PlatformProgramTest, PrintsItsAddressFirstAndLogsOneJsonLinePerRequest) {
    testsupport::TempHome home;
    const auto logFile = home.path() / "requests.jsonl";

    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end; it has no use for the read end.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = KESTROVA_PLATFORM_PROGRAM, portFlag = "--port", zero = "0", logFlag = "--log",
                logPath = logFile.string();
    // posix_spawn takes writable char pointers, so the arguments live in strings that outlast the
    // call; nullptr ends the list.
    char* argv[] = {program.data(), portFlag.data(), zero.data(), logFlag.data(), logPath.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    // Reading blocks until the program has printed its first line.
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    ::close(out[0]);
    const std::string prefix = "listening on http://127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const int port = std::stoi(line.substr(prefix.size()));

    httplib::Client client("127.0.0.1", port);
    auto answer = client.Post("/kestrova.mobile.v1/MobileService/Config", R"({"os":2,"app_version":"4.2.0"})",
                              "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A process killed by the signal itself would fail WIFEXITED: the program has to catch SIGTERM
    // and return 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::ifstream in(logFile);
    std::string entry;
    ASSERT_TRUE(std::getline(in, entry));
    auto json = nlohmann::json::parse(entry);
    EXPECT_EQ(json["method"], "POST");
    EXPECT_EQ(json["path"], "/kestrova.mobile.v1/MobileService/Config");
    EXPECT_TRUE(json["query"].is_object());
    EXPECT_EQ(json["headers"]["Content-Type"], "application/json");
    EXPECT_EQ(json["body"], R"({"os":2,"app_version":"4.2.0"})");
    EXPECT_EQ(json["status"], 200);
    // One request was sent, so a second line must not exist.
    EXPECT_FALSE(std::getline(in, entry));
}

}  // namespace
}  // namespace platformserver::test
