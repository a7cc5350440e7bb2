#pragma once
// The location line of the job details header; redraws when the list is folded or unfolded.
#include <memory>

#include "app/jobdetails/JobDetailsHeaderLocationViewModel.h"
#include "platform/views/State.h"

namespace views {
class Node;
}

namespace kestrova {

struct JobDetailsHeaderLocationView {
    views::ObservedObject<JobDetailsHeaderLocationViewModel> viewModel;

    views::Node body() const;
};

}  // namespace kestrova
