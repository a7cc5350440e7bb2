#pragma once
// The description block of job details: a shimmering placeholder while the description loads, a
// reload button when it failed, and the foldable HTML description once it is there.
#include <memory>

#include "app/jobdetails/JobDescriptionViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct JobDescriptionView {
    views::ObservedObject<JobDescriptionViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
