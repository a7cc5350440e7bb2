#pragma once
// The job-alert card: the offer as a button, or the subscribed content as a plain card. The host
// puts the card model into the environment.
#include "app/feed/SubscribeToJobAlertCardViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SubscribeToJobAlertContentView {
    SubscribeToJobAlertContentViewModel viewModel;
    views::Node body() const;
};

struct SubscribeToJobAlertCardView {
    views::EnvironmentObject<SubscribeToJobAlertCardViewModel> viewModel;
    views::Environment<views::ColorScheme> colorScheme{&views::EnvironmentValues::colorScheme};

    SubscribeToJobAlertContentViewModel contentViewModel() const { return viewModel->content(); }
    views::Node body() const;
};

}  // namespace kestrova
