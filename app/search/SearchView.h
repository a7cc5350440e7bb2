/*
 * Declares the tab's two views over one SearchViewModel from the environment: the container lays
 * out bar, banner and sheet, and holds SearchView, which draws the state.
 */
#pragma once
#include "app/search/SearchViewModel.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SearchView {
    views::EnvironmentObject<SearchViewModel> viewModel;
    views::Node body() const;
};

struct SearchViewContainer {
    views::EnvironmentObject<SearchViewModel> viewModel;
    views::Environment<views::ColorScheme> colorScheme{&views::EnvironmentValues::colorScheme};
    views::Node body() const;
};

}  // namespace kestrova
