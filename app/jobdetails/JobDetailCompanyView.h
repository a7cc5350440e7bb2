#pragma once
// The company block as the job details screen places it: the shimmering sample while the
// company loads, the company once loaded, nothing when it could not be loaded.
#include <memory>

#include "app/jobdetails/JobDetailCompanyViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct JobDetailCompanyView {
    views::ObservedObject<JobDetailCompanyViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
