#include "app/criteria/PlaceSearchSheet.h"

namespace kestrova {

namespace {
PlaceSearchSheetFactory& installedFactory() {
    static PlaceSearchSheetFactory factory;
    return factory;
}
}  // namespace

void installPlaceSearchSheetFactory(PlaceSearchSheetFactory factory) { installedFactory() = std::move(factory); }

bool isPlaceSearchInstalled() { return static_cast<bool>(installedFactory()); }

std::shared_ptr<PlaceSearchSheet> makePlaceSearchSheet() {
    // The main coordinator installs the job search's place search when the signed-in app starts.
    if (const auto& factory = installedFactory()) return factory();
    return nullptr;
}

}  // namespace kestrova
