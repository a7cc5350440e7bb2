/*
 * Runs a bash script as a child process and collects what it prints and how it ended. The
 * environment and argument lists are built first, then the child is spawned with its output on a
 * pipe, which is read to its end before the child is waited for.
 */
#include "tests/support/ShellScript.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace testsupport {

posix_spawnattr_t defaultSignalsAttributes(short flags) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The signal set counts only with POSIX_SPAWN_SETSIGDEF, so that flag is set whatever the
    // caller passes.
    posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGDEF | flags));
    return attributes;
}

ShellScriptRun runShellScript(const std::filesystem::path& script, const std::vector<std::string>& arguments,
                              const std::filesystem::path& bin, const std::vector<std::string>& dropped,
                              const std::vector<std::string>& added) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The "=" keeps variables such as PATHEXT. The caller's prefixes match any name that
        // starts so: "GIT" drops GIT_DIR too.
        bool drop = entry.rfind("PATH=", 0) == 0;
        for (const auto& prefix : dropped) drop = drop || entry.rfind(prefix, 0) == 0;
        if (!drop) env.push_back(entry);
    }
    const char* path = std::getenv("PATH");
    env.push_back("PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
    env.insert(env.end(), added.begin(), added.end());
    std::vector<char*> envp;
    // Pointers are taken once env is complete, since a later push_back could move the strings and
    // leave them dangling. The same holds for words below.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> words{"/bin/bash", script.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    ShellScriptRun result;
    int out[2];
    if (::pipe(out) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams share one pipe, so the output keeps the order in which it was written.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes = defaultSignalsAttributes();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    char buffer[512];
    ssize_t n = 0;
    // Reads until no process holds the write end, which is why this process closes its own copy
    // first. Waiting before reading could hang: a script that fills the pipe would never exit.
    while (spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    // Exit code 3 gives 3; a script killed by a signal leaves the status at -1.
    if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

}  // namespace testsupport
