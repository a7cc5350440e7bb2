#pragma once
// Starting a helper program of the desktop (browser, mail client) for the app: the argument goes as
// one argument vector entry, never through a shell; the child is reaped in the background.
#include <string>

namespace foundation {

// `program` is a path, or a bare name looked up in PATH. False when it could not be started.
bool spawnDetached(const std::string& program, const std::string& argument);

}  // namespace foundation
