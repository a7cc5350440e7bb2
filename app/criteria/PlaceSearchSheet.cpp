/*
 * Holds the single place search factory for the whole process; installing an empty one makes later
 * requests log the wiring fault and return null.
 */
#include "app/criteria/PlaceSearchSheet.h"

#include "app/core/WiringFault.h"

namespace kestrova {

namespace {
PlaceSearchSheetFactory& installedFactory() {
    // Created on first use, so installing does not depend on static initialisation order.
    static PlaceSearchSheetFactory factory;
    return factory;
}
}  // namespace

void installPlaceSearchSheetFactory(PlaceSearchSheetFactory factory) { installedFactory() = std::move(factory); }

bool isPlaceSearchInstalled() { return static_cast<bool>(installedFactory()); }

std::shared_ptr<PlaceSearchSheet> makePlaceSearchSheet() {
    if (const auto& factory = installedFactory()) return factory();
    logWiringFault("place search");
    return nullptr;
}

}  // namespace kestrova
