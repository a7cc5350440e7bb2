#pragma once
// The jobs tab: the large-title header above the locked wall or the home feed, and the
// push-notification pre-prompt as a sheet. Reads its FeedContainerViewModel from the environment.
#include "app/feed/FeedContainerViewModel.h"
#include "app/ui/BigTitleNavigationView.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct FeedContainerView {
    // The header style, shared by the tab's header and the home feed's scrolling list (which
    // reads it from the environment).
    class NavigationViewStyleState : public reactive::ObservableObject {
    public:
        reactive::Published<BigTitleNavigationViewStyle> style{*this, BigTitleNavigationViewStyle::transluent};
    };

    views::EnvironmentObject<FeedContainerViewModel> viewModel;
    views::StateObject<NavigationViewStyleState> state{[] { return std::make_shared<NavigationViewStyleState>(); }};

    views::Node body() const;
};

}  // namespace kestrova
