#pragma once
// The repository's shell scripts (./run, ./share) as a person runs them from a shell, for tests that
// put a stand-in build step ahead of PATH so that nothing is built.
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

}  // namespace testsupport
