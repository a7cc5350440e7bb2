#pragma once
// The push-notification pre-prompt: the container (navigation bar with the skip button) and the
// explanation with the enable button. Both read the model the presenter puts into the environment.
#include "app/core/NotificationAuthorizationViewModel.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct NotificationAuthorizationView {
    views::EnvironmentObject<NotificationAuthorizationViewModel> viewModel;
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::Node body() const;
};

struct NotificationAuthorizationViewContainer {
    views::EnvironmentObject<NotificationAuthorizationViewModel> viewModel;
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::Node body() const;
};

}  // namespace kestrova
