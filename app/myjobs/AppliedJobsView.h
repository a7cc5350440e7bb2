#pragma once
// The applied segment's views: the container (load decision and screen view on each
// appearance), the list by loading state, one card, and the empty state.
#include <string>

#include "app/myjobs/AppliedJobCardViewModel.h"
#include "app/myjobs/AppliedJobsViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct EmptyAppliedJobsViewModel {
    std::string title;
    std::string subtitle;
    std::string imageName;
};

struct AppliedJobsViewContainer {
    views::EnvironmentObject<AppliedJobsViewModel> viewModel;
    views::Node body() const;
};

struct AppliedJobsView {
    views::EnvironmentObject<AppliedJobsViewModel> viewModel;
    views::Node body() const;
};

struct AppliedJobCardView {
    views::ObservedObject<AppliedJobCardViewModel> viewModel;
    views::Node body() const;
};

struct EmptyAppliedJobsView {
    EmptyAppliedJobsViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
