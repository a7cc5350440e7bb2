// The admin controls read their JSON body whatever the request's Content-Type says: a person at a
// terminal confirms an address with `curl -d '{...}'`, which sends JSON as a form. And the README's
// own confirmation commands work as printed.
#include <gmock/gmock.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/tools/platform-server/ServerClient.h"

extern char** environ;

namespace platformserver::test {
namespace {

using testsupport::PlatformServerTest;
using ::testing::HasSubstr;

constexpr const char* kConfirm = "/_admin/accounts/confirm";
constexpr const char* kPendingBody = R"({"email": "pending@kestrova.test"})";

class AdminBodyTest : public PlatformServerTest {
protected:
    ServerClient client{platform};

    // An account whose address is not confirmed yet, as the sign-up form creates it (refused, and
    // so left as it is, for an address the seeds already hold).
    void signUp(const std::string& email) {
        client.post("/kestrova.mobile.v1/MobileService/SignUp",
                    nlohmann::json{{"email", email},
                                   {"password", "Zoe-Martin-Student-2024"},
                                   {"first_name", "Zoé"},
                                   {"last_name", "Martin"},
                                   {"year_of_graduation", 2027},
                                   {"terms_of_service", "1"},
                                   {"school_id", "universite-de-lyon"},
                                   {"course_ids", nlohmann::json::array()},
                                   {"curriculum_ids", nlohmann::json::array()},
                                   {"study_level_id", "5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c04"},
                                   {"connect_key", kStagingClient["client_id"]},
                                   {"connect_secret", kStagingClient["client_secret"]}});
    }
};

TEST_F(AdminBodyTest, AJsonBodyIsReadWhateverItsContentTypeSays) {
    for (const char* type : {"application/json", "application/x-www-form-urlencoded", "text/plain"}) {
        SCOPED_TRACE(type);
        Answer answer = client.post(kConfirm, kPendingBody, type);
        EXPECT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(answer.json(), (nlohmann::json{{"state", "active"}}));
    }
    // The other controls read their bodies the same way.
    Answer code = client.post("/_admin/oauth/code", R"({"email": "demo@kestrova.test"})", "application/x-www-form-urlencoded");
    EXPECT_EQ(code.status, 200) << code.body;
    EXPECT_TRUE(code.json().contains("code")) << code.body;
}

TEST_F(AdminBodyTest, ABodyThatIsNotAJsonObjectIsRefusedNamingItsContentType) {
    Answer form = client.post(kConfirm, "email=pending%40kestrova.test", "application/x-www-form-urlencoded");
    EXPECT_EQ(form.status, 400);
    EXPECT_THAT(form.json().value("error", ""), HasSubstr("application/x-www-form-urlencoded"));

    Answer array = client.post("/_admin/clock/advance", "[60]", "application/json");
    EXPECT_EQ(array.status, 400);
    EXPECT_THAT(array.json().value("error", ""), HasSubstr("application/json"));

    // Still unknown when the body was read and names nobody.
    EXPECT_EQ(client.post(kConfirm, R"({"email": "nobody@kestrova.test"})", "application/json").status, 404);
}

// The README's confirmation commands, each exactly as printed (a command may run over two lines).
std::vector<std::string> readmeConfirmCommands() {
    std::ifstream file(std::string(KESTROVA_TEST_DATA_DIR) + "/../../../README.md");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> commands;
    const std::regex command(R"(`(curl [^`]*_admin/accounts/confirm[^`]*)`)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), command); it != std::sregex_iterator(); ++it) {
        std::string line = (*it)[1].str();
        // The Markdown wraps a long command: the shell reads the line break and indent as a space.
        line = std::regex_replace(line, std::regex(R"(\s*\n\s*)"), " ");
        commands.push_back(line);
    }
    return commands;
}

// Runs a command line with /bin/sh, in this process's environment: its standard output.
std::string runShell(const std::string& line, int& status) {
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string shell = "/bin/sh", flag = "-c", script = line;
    char* argv[] = {shell.data(), flag.data(), script.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, shell.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string output;
    char buffer[512];
    ssize_t n = 0;
    while (spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    status = -1;
    if (spawned == 0 && ::waitpid(pid, &status, 0) == pid) status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

TEST_F(AdminBodyTest, TheReadmesConfirmationCommandsWorkAsPrinted) {
    const auto commands = readmeConfirmCommands();
    ASSERT_FALSE(commands.empty()) << "the README gives no confirmation command";
    // The fixture points KESTROVA_PLATFORM_URL, which the commands name, at this server.
    for (const auto& command : commands) {
        SCOPED_TRACE(command);
        std::smatch email;
        ASSERT_TRUE(std::regex_search(command, email, std::regex(R"re("email": *"([^"]+)")re")));
        signUp(email[1].str());
        int status = -1;
        const std::string output = runShell(command, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(nlohmann::json::parse(output, nullptr, false), (nlohmann::json{{"state", "active"}})) << output;
    }
}

// A bare `curl -X POST` sends neither a body nor a length, which the server cannot read: the answer
// says so, where it was an empty 400 that a silent curl does not show, and nothing was done.
TEST_F(AdminBodyTest, APostWithoutABodyOrALengthSaysWhatItLacks) {
    const auto tokens = platform.server().issueTokens(testsupport::kDemoEmail);
    const Answer opened = client.post("/api/mobile/v3/token_to_session", nlohmann::json{{"token", tokens.accessToken}});
    ASSERT_EQ(opened.status, 200) << opened.body;
    const std::string session = opened.header("Set-Cookie").substr(0, opened.header("Set-Cookie").find(';'));
    int status = -1;
    const std::string output = runShell("curl -s -X POST \"$KESTROVA_PLATFORM_URL/_admin/sessions/expire\"", status);
    EXPECT_EQ(status, 0);
    EXPECT_THAT(nlohmann::json::parse(output, nullptr, false).value("error", ""),
                HasSubstr("needs a body or Content-Length: 0 (curl -d '')"))
        << output;
    EXPECT_EQ(client.post("/kestrova.mobile.v1/MobileService/GetProfile", "{}", "application/json",
                          httplib::Headers{{"Cookie", session}})
                  .status,
              200)
        << "the sessions were forgotten anyway";

    EXPECT_EQ(runShell("curl -s -d '' -X POST \"$KESTROVA_PLATFORM_URL/_admin/sessions/expire\"", status), "{}");
}

}  // namespace
}  // namespace platformserver::test
