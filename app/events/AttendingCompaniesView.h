/*
 * Declares value-type views that each hold their own model and return a node from `body`; two of
 * them take the same list model.
 */
#pragma once
#include "app/events/AttendingCompaniesViewModel.h"
#include "platform/views/Node.h"

namespace kestrova {

struct AttendingCompaniesView {
    AttendingCompaniesViewModel viewModel;
    views::Node body() const;
};

struct AttendingCompaniesListViewContainer {
    AttendingCompaniesListViewModel viewModel;
    views::Node body() const;
};

struct AttendingCompaniesListView {
    AttendingCompaniesListViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
