#pragma once
// Whether this run may open the debug menu. Testers start the program with `--debug-menu` (the
// program calls setEnabled(true)) or with KESTROVA_DEBUG_MENU=1 in the environment; without either
// the two-finger long press does nothing, so a person using the app cannot switch servers or
// feature flags by accident.
#include <optional>

namespace kestrova {

class DebugMenuSetting {
public:
    DebugMenuSetting() = delete;

    // The explicit choice when one was made, else KESTROVA_DEBUG_MENU == "1" (read at each call).
    static bool isEnabled();
    // None goes back to the environment variable.
    static void setEnabled(std::optional<bool> enabled);
};

}  // namespace kestrova
