#pragma once
// The saved segment's views: the container (loads on each appearance), one view per state,
// and the list of cards with its page loader.
#include "app/myjobs/SavedJobAdsListViewModel.h"
#include "app/myjobs/SavedJobAdsViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SavedJobAdsViewContainer {
    views::EnvironmentObject<SavedJobAdsViewModel> viewModel;
    views::Node body() const;
};

struct SavedJobAdsView {
    views::EnvironmentObject<SavedJobAdsViewModel> viewModel;
    views::Node body() const;
};

struct SavedJobAdsListView {
    views::EnvironmentObject<SavedJobAdsListViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
