#pragma once
// Reaching the person's mail program. "mailto" URLs (and "message:", the scheme that opens the
// system's mail app) are registered with the URL opener only when a mail launcher exists on the
// search path: xdg-email, else xdg-open. The URL goes to the program as one argument, never
// through a shell. canOpenURL then answers from the registry, as for every other scheme.
#include <filesystem>
#include <optional>
#include <string>

namespace sysui {

// The launcher found and registered, or nothing (then nothing is registered). `searchPath` is a
// PATH-style list; by default $PATH.
std::optional<std::filesystem::path> registerSystemMailHandlers(std::optional<std::string> searchPath = std::nullopt);

}  // namespace sysui
