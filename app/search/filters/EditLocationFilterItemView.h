/*
 * Declares the place-editing screen and its navigation-bar container, which take the same model
 * from the environment instead of through a constructor.
 */
#pragma once
#include "app/search/filters/EditLocationFilterItemViewModel.h"
#include "platform/lumaform/Components.h"

namespace kestrova {

struct EditLocationFilterItemView {
    views::EnvironmentObject<EditLocationFilterItemViewModel> viewModel;
    views::Node body() const;
};

struct EditLocationFilterItemViewContainer {
    views::EnvironmentObject<EditLocationFilterItemViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
