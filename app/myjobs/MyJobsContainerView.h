#pragma once
// The my-jobs tab: the header (title, profile button, saved/applied switch) above the list of
// the chosen segment. Its model comes from the environment.
#include "app/myjobs/MyJobsContainerViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct MyJobsContainerView {
    views::Environment<views::ColorScheme> colorScheme{&views::EnvironmentValues::colorScheme};
    views::EnvironmentObject<MyJobsContainerViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
