#pragma once
// The filters sheet: the eight filter rows with their selections, the easy-apply toggle, the
// career-centre section, close and reset in the bar, and the see-results button; a tapped row's
// filter screen is pushed inside the sheet's own navigation stack.
#include "app/search/filters/FiltersListViewModel.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct FiltersListView {
    views::EnvironmentObject<FiltersListViewModel> viewModel;
    views::PresentationMode presentationMode;
    views::Node body() const;
};

struct FiltersListViewContainer {
    views::EnvironmentObject<FiltersListViewModel> viewModel;
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::Node body() const;
};

}  // namespace kestrova
