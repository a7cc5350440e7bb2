#include "platform/system/MailHandlers.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "platform/foundation/URLOpener.h"

extern char** environ;

namespace sysui {

namespace {

std::optional<std::filesystem::path> findProgram(const std::string& searchPath, const char* name) {
    std::stringstream folders(searchPath);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) continue;  // an empty entry would mean the working folder: not trusted
        auto candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate)) return candidate;
    }
    return std::nullopt;
}

void launch(const std::filesystem::path& program, const std::string& argument) {
    std::string path = program.string();
    std::string arg = argument;
    char* argv[] = {path.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "kestrova: cannot start %s\n", path.c_str());
        return;
    }
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
}

}  // namespace

std::optional<std::filesystem::path> registerSystemMailHandlers(std::optional<std::string> searchPath) {
    if (!searchPath) {
        const char* path = std::getenv("PATH");
        searchPath = path ? path : "";
    }
    auto program = findProgram(*searchPath, "xdg-email");
    if (!program) program = findProgram(*searchPath, "xdg-open");
    if (!program) return std::nullopt;
    auto& opener = foundation::URLOpener::shared();
    opener.registerHandler("mailto", [program = *program](const foundation::URL& url) { launch(program, url.absoluteString()); });
    opener.registerHandler("message", [program = *program](const foundation::URL&) { launch(program, "mailto:"); });
    return program;
}

}  // namespace sysui
