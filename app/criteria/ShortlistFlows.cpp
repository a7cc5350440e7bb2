/*
 * Holds the program's single ShortlistFlows, empty until installed; a reference handed out earlier
 * sees a later install.
 */
#include "app/criteria/ShortlistFlows.h"

namespace kestrova {

namespace {
ShortlistFlows& flows() {
    static ShortlistFlows installed;
    return installed;
}
}  // namespace

void installShortlistFlows(ShortlistFlows installed) { flows() = std::move(installed); }

const ShortlistFlows& installedShortlistFlows() { return flows(); }

}  // namespace kestrova
