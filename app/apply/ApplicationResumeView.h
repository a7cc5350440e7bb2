#pragma once
// The resume block's layout: what goes with the application, the resume card, the file hint. The
// enclosing screen injects the block's model as an environment object.
#include "app/apply/ApplicationResumeViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct ApplicationResumeView {
    views::EnvironmentObject<ApplicationResumeViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
