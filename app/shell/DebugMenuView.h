#pragma once
// The debug menu's screen: the container (a navigation view titled "DebugMenu") and the form.
// Both read the DebugMenuViewModel that the presenter puts into the environment.
#include "app/shell/DebugMenuViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct DebugMenuView {
    views::EnvironmentObject<DebugMenuViewModel> viewModel;
    views::Node body() const;
};

struct DebugMenuViewContainer {
    views::EnvironmentObject<DebugMenuViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
