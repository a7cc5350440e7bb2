/*
 * Declares the place search as nested views: the container wraps the screen, and the screen
 * creates an item view for each suggestion. The container and the screen find the search model in
 * the environment, while an item view is handed its own row model.
 */
#pragma once
#include "app/search/filters/SearchLocationViewModel.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SearchLocationItemView {
    views::ObservedObject<SearchLocationItemViewModel> viewModel;
    views::Node body() const;
};

struct SearchLocationView {
    views::EnvironmentObject<SearchLocationViewModel> viewModel;
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::Node body() const;
};

struct SearchLocationViewContainer {
    views::EnvironmentObject<SearchLocationViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
