#pragma once
// The locations step's screen: the numbered saved locations (or the empty-state field), the add
// button, the next button, and the place search sheet.
#include "app/criteria/LocationsViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct LocationsView {
    views::EnvironmentObject<LocationsViewModel> viewModel;
    views::Node body() const;
};

struct LocationsViewContainer {
    views::EnvironmentObject<LocationsViewModel> viewModel;
    views::Node body() const;
};

// The place search sheet over a screen while `sheet` holds one; `close` runs when it goes.
views::Node presentPlaceSearch(const views::Node& screen, const std::shared_ptr<PlaceSearchSheet>& sheet,
                               std::function<void()> close, std::function<void()> onDismiss = nullptr);

}  // namespace kestrova
