/*
 * Declares the location filter's screen and the container that wraps it with the model's title,
 * both reading one environment model.
 */
#pragma once
#include "app/search/filters/LocationFilterViewModel.h"
#include "platform/lumaform/Components.h"

namespace kestrova {

struct LocationFilterView {
    views::EnvironmentObject<LocationFilterViewModel> viewModel;
    views::Node body() const;
};

struct LocationFilterViewContainer {
    views::EnvironmentObject<LocationFilterViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
