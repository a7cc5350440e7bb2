#pragma once
// Where the programs keep their state on Linux. KESTROVA_HOME (default $XDG_DATA_HOME/kestrova,
// else ~/.local/share/kestrova) holds one folder per app group and the keychain folder.
#include <filesystem>
#include <string_view>

namespace foundation {

// Read from the environment at each call, so tests can point it at a fresh folder.
std::filesystem::path kestrovaHome();
// The shared container of an app group ("group.com.kestrova.app"); created on demand.
std::filesystem::path appGroupDirectory(std::string_view groupIdentifier);
// The owner-only folder the keychain layer stores its items in; created 0700 on demand.
std::filesystem::path keychainDirectory();

}  // namespace foundation
