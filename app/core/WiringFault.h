#pragma once
// The seams the app fills at run time (factories, hubs, child flows) are filled by the
// composition root before the first flow starts. One found empty is a wiring fault of the build,
// never a feature that is simply absent: the screen that met it does nothing, or says the choice
// is unavailable, and the log says which seam was empty.
#include <string_view>

namespace kestrova {

// Logs the fault at error level, labelled "Wiring", with the seam's name under "seam".
void logWiringFault(std::string_view seam);

}  // namespace kestrova
