#pragma once
// The school picker's sheet: the shared searchable sheet with the school rows.
#include "app/onboarding/SchoolSearchViewModel.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SchoolSearchCellView {
    SchoolAutoComplete item;
    views::Node body() const;
};

struct SchoolSearchView {
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::EnvironmentObject<SchoolSearchViewModel> viewModel;
    views::Node body() const;
};

// Hides the bar of whatever navigation encloses it: the sheet draws its own title bar.
struct SchoolSearchViewContainer {
    views::EnvironmentObject<SchoolSearchViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
