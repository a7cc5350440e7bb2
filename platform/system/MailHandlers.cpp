/*
 * Searches a PATH-style list for a mail launcher and, when one is found, registers two URL
 * handlers that start it as a detached process. Without a launcher the opener is left untouched.
 */
#include "platform/system/MailHandlers.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/foundation/Spawn.h"
#include "platform/foundation/URLOpener.h"

namespace sysui {

namespace {

std::optional<std::filesystem::path> findProgram(const std::string& searchPath, const char* name) {
    std::stringstream folders(searchPath);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) continue;  // an empty entry would mean the working folder: not trusted
        auto candidate = std::filesystem::path(folder) / name;
        // Folders can pass the X_OK test too, so the candidate must also be a regular file.
        if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate)) return candidate;
    }
    return std::nullopt;
}

// A failed start is only reported on stderr; the handlers return nothing to whoever opened the
// URL.
void launch(const std::filesystem::path& program, const std::string& argument) {
    if (!foundation::spawnDetached(program.string(), argument)) {
        std::fprintf(stderr, "kestrova: cannot start %s\n", program.c_str());
    }
}

}  // namespace

std::optional<std::filesystem::path> registerSystemMailHandlers(std::optional<std::string> searchPath) {
    if (!searchPath) {
        const char* path = std::getenv("PATH");
        searchPath = path ? path : "";
    }
    // The whole list is searched for xdg-email first, so an xdg-open in an earlier folder does not
    // win over it.
    auto program = findProgram(*searchPath, "xdg-email");
    if (!program) program = findProgram(*searchPath, "xdg-open");
    if (!program) return std::nullopt;
    auto& opener = foundation::URLOpener::shared();
    opener.registerHandler("mailto", [program = *program](const foundation::URL& url) { launch(program, url.absoluteString()); });
    // The message URL itself is dropped: the launcher gets a bare "mailto:".
    opener.registerHandler("message", [program = *program](const foundation::URL&) { launch(program, "mailto:"); });
    return program;
}

}  // namespace sysui
