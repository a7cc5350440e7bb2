/*
 * Declares the search bar's view, whose model an ancestor must put in the environment, as
 * SearchViewContainer does.
 */
#pragma once
#include "app/search/SearchBarFilterViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SearchBarFilterView {
    views::EnvironmentObject<SearchBarFilterViewModel> viewModel;
    views::State<bool> isFilterButtonVisisble{true};
    views::Node body() const;
};

}  // namespace kestrova
