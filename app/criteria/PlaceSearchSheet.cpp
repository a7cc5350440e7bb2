#include "app/criteria/PlaceSearchSheet.h"

#include "app/core/ShellLog.h"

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
    if (const auto& factory = installedFactory()) return factory();
    if (auto logger = shell_detail::labelledLogger("PlaceSearch")) logger->info("Place search is not available");
    return nullptr;
}

}  // namespace kestrova
