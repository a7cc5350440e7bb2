#pragma once
// The course picker's sheet: the shared searchable sheet with a validate button when several
// courses may be chosen, and rows marked by the selection.
#include "app/onboarding/CourseSearchViewModel.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct CourseSearchCellView {
    CourseSearchCellViewModel viewModel;
    views::Node body() const;
};

struct CourseSearchView {
    views::EnvironmentObject<CourseSearchViewModel> viewModel;
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::Node body() const;
};

struct CourseSearchViewContainer {
    views::EnvironmentObject<CourseSearchViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
