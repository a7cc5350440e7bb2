/*
 * Declares the view of one job ad card, drawn from an observed model and a pressed flag.
 */
#pragma once
#include "app/jobs/JobAdCardViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct JobAdCardView {
    views::ObservedObject<JobAdCardViewModel> viewModel;
    views::State<bool> isPressed{false};
    views::Node body() const;
};

}  // namespace kestrova
