#include "tests/app/program/ProgramRun.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/support/PlatformServerFixture.h"
#include "tools/platform-server/PlatformServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <string_view>

extern char** environ;

namespace programtest {

ProgramRun runProgram(const std::vector<std::string>& arguments, std::chrono::seconds deadline, bool needsMet,
                      const std::function<void(const std::string& line)>& onLine,
                      const std::function<bool(const std::string& line)>& killWhen,
                      const std::function<void(int pid)>& onStart) {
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
    // What a script's "# needs:" lines ask for is what these tests set up before the run
    // (views::CommandInterpreter::kScriptNeedsMet).
    std::vector<std::string> environment;
    if (needsMet) environment.emplace_back("KESTROVA_SCRIPT_NEEDS_MET=1");
    for (char** variable = environ; *variable; ++variable) {
        if (std::string_view(*variable).rfind("KESTROVA_SCRIPT_NEEDS_MET=", 0) != 0)
            environment.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (auto& v : environment) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, KESTROVA_PROGRAM_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    ProgramRun run;
    if (spawned != 0) {
        close(pipeFds[0]);
        run.output = "cannot start " KESTROVA_PROGRAM_PATH;
        return run;
    }
    if (onStart) onStart(pid);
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
        const auto lineStart = run.output.rfind('\n') + 1;  // 0 when none ended yet
        run.output.append(buffer, static_cast<size_t>(n));
        if (!onLine && !killWhen) continue;
        for (auto start = lineStart, end = run.output.find('\n', start); end != std::string::npos;
             start = end + 1, end = run.output.find('\n', start)) {
            const auto line = run.output.substr(start, end - start);
            if (onLine) onLine(line);
            if (!run.killed && killWhen && killWhen(line)) {
                kill(pid, SIGKILL);
                run.killed = true;
            }
        }
    }
    close(pipeFds[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string script(const char* name) { return std::string(KESTROVA_TEST_DATA_DIR) + "/scripts/" + name; }

std::string writeScript(const std::filesystem::path& folder, const std::string& name,
                        const std::vector<std::string>& lines) {
    const auto path = folder / name;
    std::ofstream file(path, std::ios::binary);
    for (const auto& line : lines) file << line << "\n";
    return path.string();
}

ProgramLocale::ProgramLocale() {
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (const char* value = std::getenv(kNames[i])) previous_[i] = value;
}

ProgramLocale::~ProgramLocale() {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (previous_[i]) ::setenv(kNames[i], previous_[i]->c_str(), 1);
        else ::unsetenv(kNames[i]);
    }
}

void ProgramLocale::set(const char* language, const char* lang) {
    ::unsetenv("LC_ALL");
    for (const auto& [name, value] : {std::pair{"LANGUAGE", language}, std::pair{"LANG", lang}}) {
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
}

std::vector<std::string> afterDemoSignIn(const std::vector<std::string>& then) {
    std::vector<std::string> lines{"wait-for landing_log_in_button_title 30",
            "tap landing_log_in_button_title",
            "type signin_email_textfield_placeholder demo@kestrova.test",
            "tap next_step_button_title",
            "wait-for password 30",
            "type password Demo-Student-2024",
            "tap submit"};
    lines.insert(lines.end(), then.begin(), then.end());
    return lines;
}

std::vector<std::string> afterDemoSignInAndThePrompt(const std::vector<std::string>& then) {
    std::vector<std::string> lines{"wait-for skip_navigation_button_title 60", "tap skip_navigation_button_title"};
    lines.insert(lines.end(), then.begin(), then.end());
    return afterDemoSignIn(lines);
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

std::string lastScreen(const ProgramRun& run) {
    const auto screen = run.output.rfind("> screen");
    return screen == std::string::npos ? std::string() : run.output.substr(screen);
}

std::string printedAfter(const ProgramRun& run, const std::string& command, std::size_t from) {
    const std::string echo = "> " + command + "\n";
    auto at = run.output.find(echo, from);
    // Only an echo at the start of a line: the same words inside a screen are not the command.
    while (at != std::string::npos && at != 0 && run.output[at - 1] != '\n') at = run.output.find(echo, at + 1);
    if (at == std::string::npos) return "";
    const auto start = at + echo.size();
    const auto next = run.output.find("\n> ", start - 1);
    return run.output.substr(start, next == std::string::npos ? std::string::npos : next + 1 - start);
}

ProgramRun runWithHeld(platformserver::PlatformServer& server, const std::vector<std::string>& arguments,
                       platformserver::Fault held, const char* signal) {
    const std::string releasePath = held.holdUntil->path;
    server.injectFault(std::move(held));
    auto run = std::async(std::launch::async, [&] { return runProgram(arguments); });
    const bool isHeld = server.waitForHeld(releasePath, 1, std::chrono::minutes(3));
    if (isHeld) {
        httplib::Client client(server.baseURL());
        client.set_read_timeout(30);
        EXPECT_TRUE(client.Get(signal));
    }
    const ProgramRun done = run.get();
    EXPECT_TRUE(isHeld) << "no call was held\n" << done.output;
    return done;
}

namespace {

// Every student gets the pre-prompt's `variant`.
void promptForEveryone(int port, const nlohmann::json& variant) {
    const nlohmann::json toggles = {
        {{"name", "push_notification_prompt"},
         {"enabled", true},
         {"impression_data", true},
         {"stickiness", "userId"},
         {"variants", nlohmann::json::array({variant})}},
        {{"name", "feed_swipe_cards"},
         {"enabled", true},
         {"impression_data", false},
         {"constraints", nlohmann::json::array({{{"context_name", "environment"}, {"values", {"development"}}}})}},
        {{"name", "company_page_redesign"}, {"enabled", false}, {"impression_data", false}}};
    httplib::Client admin("127.0.0.1", port);
    const auto answer = admin.Put("/_admin/feature-flags", nlohmann::json{{"toggles", toggles}}.dump(), "application/json");
    ASSERT_TRUE(answer) << "the platform's admin path did not answer";
    ASSERT_EQ(answer->status, 200) << answer->body;
}

}  // namespace

void promptFromTheFeedForEveryone(int port) {
    promptForEveryone(port, {{"name", "display_from_the_feed"},
                             {"weight", 100},
                             {"payload", {{"type", "string"}, {"value", "feed"}}}});
}

void promptFromTheFeedForEveryone(platformserver::PlatformServer& server) { promptFromTheFeedForEveryone(server.port()); }

void promptAfterTheFirstJobDetailsForEveryone(platformserver::PlatformServer& server) {
    promptForEveryone(server.port(), {{"name", "display_after_first_job_ad"}, {"weight", 100}});
}

std::function<void(const std::string& line)> letHeldTriesActAt(platformserver::PlatformServer& server, const std::string& label,
                                                               const std::string& answered, const std::string& held,
                                                               std::size_t tries, const std::string& acts,
                                                               const std::string& actedPath, bool& acted) {
    return [&server, &acted, report = "report " + label + ":", answered, held, tries, acts, actedPath](const std::string& line) {
        if (line.rfind(report, 0) != 0) return;
        constexpr auto deadline = std::chrono::minutes(3);
        if (!server.waitForAnswers(answered, 1, deadline)) return;
        server.countArrival(acts);
        // Each held try is logged once the server has acted on it.
        acted = server.waitForAnswers(held, tries, deadline);
        httplib::Client("127.0.0.1", server.port()).Get(actedPath);
    };
}

bool readLinesUntil(int fd, std::chrono::steady_clock::time_point deadline, std::string& output,
                    const std::function<void(const std::string& line)>& onLine) {
    char buffer[4096];
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return true;
        const auto lineStart = output.rfind('\n') + 1;
        output.append(buffer, static_cast<std::size_t>(n));
        for (auto start = lineStart, end = output.find('\n', start); end != std::string::npos;
             start = end + 1, end = output.find('\n', start))
            onLine(output.substr(start, end - start));
    }
}

std::string demoSavedList(platformserver::PlatformServer& server) {
    httplib::Client client("127.0.0.1", server.port());
    const auto tokens = server.issueTokens(testsupport::kDemoEmail);
    const auto session = client.Post("/api/mobile/v3/token_to_session", nlohmann::json{{"token", tokens.accessToken}}.dump(),
                                     "application/json");
    if (!session || session->status != 200) return "no web session";
    const std::string cookie = session->get_header_value("Set-Cookie");
    const auto list = client.Post("/kestrova.mobile.v1/MobileService/ListSavedJobAds",
                                  httplib::Headers{{"Cookie", cookie.substr(0, cookie.find(';'))}},
                                  nlohmann::json{{"page_size", 100}}.dump(), "application/json");
    if (!list || list->status != 200) return "no saved list";
    return list->body;
}

}  // namespace programtest
