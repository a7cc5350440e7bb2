#include "platform/foundation/Spawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace foundation {

bool spawnDetached(const std::string& program, const std::string& argument) {
    std::string path = program;
    std::string arg = argument;
    char* argv[] = {path.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp takes a name containing '/' as a path, as posix_spawn would.
    if (::posix_spawnp(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace foundation
