#pragma once
// The apply button of job details, as its model's kind says: black for the employer's site, primary
// for the in-app applications, nothing when the ad takes no application here.
#include "app/apply/ApplyComponentViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct ApplyComponentView {
    views::ObservedObject<ApplyComponentViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
