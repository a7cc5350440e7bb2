#pragma once
// The shortlist-enabled screen: the confetti over the title and its four cards (visibility,
// experience with its add button, notifications with their switch, interest in offers), in a
// container whose bar carries the close button. Each appearance tracks the screen and records
// that it was shown on this device.
#include "app/shortlist/ShortlistEnabledViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct ShortlistEnabledViewContainer {
    views::EnvironmentObject<ShortlistEnabledViewModel> viewModel;
    views::Node body() const;
};

struct ShortlistEnabledView {
    views::EnvironmentObject<ShortlistEnabledViewModel> viewModel;
    views::Node body() const;
};

struct ShortlistEnabledExperienceCardView {
    views::EnvironmentObject<ShortlistEnabledExperienceCardViewModel> viewModel;
    views::Node body() const;
};

struct ShortlistEnabledNotificationCardView {
    views::ObservedObject<ShortlistEnabledNotificationCardViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
