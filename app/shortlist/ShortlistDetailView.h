#pragma once
// The shortlist detail screen: header, description, company block in a scroll view, and the
// answer bar pinned below it while the offer can be answered. Its container gives it an empty
// inline title and a visible navigation bar. Both read the ShortlistDetailViewModel from the
// environment.
#include "app/shortlist/ShortlistDetailViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct ShortlistDetailView {
    views::EnvironmentObject<ShortlistDetailViewModel> viewModel;
    views::Node body() const;
};

struct ShortlistDetailViewContainer {
    views::EnvironmentObject<ShortlistDetailViewModel> viewModel;
    views::Node body() const;
};

// The notice of an offer past its deadline: picture, title, subtitle and a close button. The
// container shows an empty navigation bar without a back button.
struct ExpiredShortlistView {
    ExpiredShortlistViewModel viewModel;
    views::Node body() const;
};

struct ExpiredShortlistViewContainer {
    ExpiredShortlistViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
