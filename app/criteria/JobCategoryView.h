#pragma once
// The job-category step's screen: the groups with their counters (placeholders under a shimmer
// while the catalogue loads, a banner and a reload button when that failed), the next button,
// and the bottom sheet of the open group's sub-categories.
#include "app/criteria/JobCategoryViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct JobCategoryView {
    views::EnvironmentObject<JobCategoryViewModel> viewModel;
    views::Node body() const;

    // The sub-categories of the open group.
    struct PickerView {
        views::ObservedObject<JobCategoryViewModel::CategoryCellViewModel> viewModel;
        views::Node body() const;
    };
    // One sub-category.
    struct Cell {
        views::ObservedObject<JobCategoryViewModel::SheetCellViewModel> viewModel;
        views::Node body() const;
    };
};

struct JobCategoryViewContainer {
    views::EnvironmentObject<JobCategoryViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
