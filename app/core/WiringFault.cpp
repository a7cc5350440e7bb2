/*
 * Logs through the shell's labelled logger; when there is none, the fault passes silently and the
 * caller goes on.
 */
#include "app/core/WiringFault.h"

#include <string>

#include "app/core/ShellLog.h"

namespace kestrova {

void logWiringFault(std::string_view seam) {
    if (auto logger = shell_detail::labelledLogger("Wiring")) {
        logger->error("Wiring fault: a seam the composition root fills is empty", {{"seam", std::string(seam)}});
    }
}

}  // namespace kestrova
