#pragma once
// The place search sheet the location screens present to find a place. The screens themselves
// belong to the job search: the composition root installs how one is made before the first flow
// starts (onboarding's criteria steps need it as much as the signed-in app's); without one, a
// location screen opens nothing and the wiring fault is logged.
#include <functional>
#include <memory>

#include "models/SharedModels/GooglePlaceLocation.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/views/Node.h"
#include "services/GooglePlaceService/GooglePlaceService.h"

namespace kestrova {

struct PlaceSearchSheet {
    // The search screen's own model, kept alive while the sheet is shown.
    std::shared_ptr<void> model;
    // The place of the suggestion the user picks, looked up after the pick and delivered on the
    // main scheduler; fails when the lookup fails.
    reactive::AnyPublisher<GooglePlaceLocation, NewGooglePlaceServiceError> didChooseLocation;
    // The sheet's root view, the model injected; its cancel button dismisses the sheet.
    std::function<views::Node()> content;
};

using PlaceSearchSheetFactory = std::function<std::shared_ptr<PlaceSearchSheet>()>;

// Installed once by the composition root (and by tests); replaces any earlier one.
void installPlaceSearchSheetFactory(PlaceSearchSheetFactory factory);
// Whether a place search is installed (a screen can say so before it is asked for).
bool isPlaceSearchInstalled();
// A new sheet, or nothing (the wiring fault logged) while no place search is installed.
std::shared_ptr<PlaceSearchSheet> makePlaceSearchSheet();

}  // namespace kestrova
