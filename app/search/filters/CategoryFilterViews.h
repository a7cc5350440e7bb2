#pragma once
// The screens of the two category filters: the group rows with their counters over a confirm
// button, and the bottom sheet of the open group with its tickable sub-categories.
#include "app/search/filters/CategoryFilterViewModels.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct JobCategoryFilterView {
    views::EnvironmentObject<JobCategoryFilterViewModel> viewModel;
    views::Node body() const;

    struct BottomSheetView {
        views::ObservedObject<JobCategoryFilterViewModel::JobCategoryCellViewModel> viewModel;
        views::Node body() const;
    };
    struct JobCategoryCellView {
        views::ObservedObject<JobCategoryFilterViewModel::SheetCellViewModel> viewModel;
        views::Node body() const;
    };
};

struct JobCategoryFilterViewContainer {
    views::EnvironmentObject<JobCategoryFilterViewModel> viewModel;
    views::Node body() const;
};

struct CompanyCategoryFilterView {
    views::EnvironmentObject<CompanyCategoryFilterViewModel> viewModel;
    views::Node body() const;
};

struct CompanyCategoryFilterContainerView {
    views::EnvironmentObject<CompanyCategoryFilterViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
