/*
 * Pairs the resume card's model, held by value, with its drawing.
 */
#pragma once
#include "app/profile/ProfileViewModel.h"
#include "platform/views/Node.h"

namespace kestrova {

struct ProfileResumeCardView {
    ProfileResumeCardViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
