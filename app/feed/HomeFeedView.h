#pragma once
// The home feed screen: the container tells the model when the screen shows and sends the screen
// view; the view lays out the content state, shimmering placeholders, the error with its retry,
// or the rows in a pull-to-refresh list, each row drawn by the view of its card.
#include "app/feed/FeedContainerView.h"
#include "app/feed/HomeViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct HomeViewContainer {
    views::EnvironmentObject<HomeViewModel> viewModel;
    views::Node body() const;
};

struct HomeView {
    views::EnvironmentObject<HomeViewModel> viewModel;
    views::EnvironmentObject<FeedContainerView::NavigationViewStyleState> navigationStyle;

    // Pulled past this many points, the list refreshes.
    static constexpr double kPullThreshold = 64;
    static constexpr double kEmptyStateTopPadding = 96;

    views::Node body() const;
    // One row, padded as the list lays it out; `width` is the screen's.
    static views::Node row(const std::shared_ptr<HomeViewModel>& model, const HomeContentItem& item, double width);
};

}  // namespace kestrova
