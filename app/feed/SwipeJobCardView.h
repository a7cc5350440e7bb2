#pragma once
// The swipe reminder card: icon, title and description on a plain card; no action.
#include "app/feed/SwipeJobCardViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SwipeJobCardView {
    SwipeJobCardViewModel viewModel;
    views::Environment<views::ColorScheme> colorScheme{&views::EnvironmentValues::colorScheme};
    views::Node body() const;
};

}  // namespace kestrova
