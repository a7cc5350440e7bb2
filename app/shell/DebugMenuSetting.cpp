/*
 * Answers whether the debug menu may open from one process-wide atomic choice, and asks the
 * environment only while that choice is -1.
 */
#include "app/shell/DebugMenuSetting.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

namespace kestrova {

namespace {
// -1: follow the environment; 0 / 1: the explicit choice.
std::atomic<int> explicitChoice{-1};
}  // namespace

bool DebugMenuSetting::isEnabled() {
    const int choice = explicitChoice.load();
    if (choice >= 0) return choice == 1;
    const char* value = std::getenv("KESTROVA_DEBUG_MENU");
    // Only the exact text 1 enables the menu; an unset variable or a value such as true gives
    // false.
    return value && std::string_view(value) == "1";
}

void DebugMenuSetting::setEnabled(std::optional<bool> enabled) {
    explicitChoice.store(enabled ? (*enabled ? 1 : 0) : -1);
}

}  // namespace kestrova
