#pragma once
// The repository's shell scripts (./run, ./share) as a person runs them from a shell, for tests that
// put a stand-in build step ahead of PATH so that nothing is built.
#include <spawn.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct ShellScriptRun {
    int status = -1;     // -1 when the script could not be started or did not exit by itself
    std::string output;  // standard output and error together
};

// Runs `bash script arguments...` with an empty standard input and reads what it prints until it
// ends. Its environment is this process's, less PATH and the entries whose names start with one of
// `dropped`, then PATH with `bin` ahead of this process's PATH, then `added` ("NAME=value" each).
ShellScriptRun runShellScript(const std::filesystem::path& script, const std::vector<std::string>& arguments,
                              const std::filesystem::path& bin, const std::vector<std::string>& dropped,
                              const std::vector<std::string>& added);

// Spawn attributes that start a script with the signals' default actions, as a terminal's shell
// starts its job, whatever this program inherited: under nohup or a CI's background job an ignored
// SIGHUP or SIGINT could not be trapped by the script at all. `flags` are added to the attributes'.
// The caller destroys them.
posix_spawnattr_t defaultSignalsAttributes(short flags = 0);

}  // namespace testsupport
