/*
 * Builds the state directories from environment variables, creating the group and keychain
 * folders, with any missing parents, when asked for.
 */
#include "platform/foundation/Paths.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace foundation {
namespace fs = std::filesystem;

fs::path kestrovaHome() {
    if (const char* home = std::getenv("KESTROVA_HOME"); home && *home) return fs::path(home);
    // An empty variable counts as unset. With KESTROVA_HOME unset and XDG_DATA_HOME=/data, the
    // result is /data/kestrova.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "kestrova";
    const char* user = std::getenv("HOME");
    return fs::path(user && *user ? user : "/tmp") / ".local" / "share" / "kestrova";
}

fs::path appGroupDirectory(std::string_view groupIdentifier) {
    fs::path dir = kestrovaHome() / "app-groups" / std::string(groupIdentifier);
    fs::create_directories(dir);
    return dir;
}

fs::path keychainDirectory() {
    fs::path dir = kestrovaHome() / "keychain";
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    return dir;
}

}  // namespace foundation
