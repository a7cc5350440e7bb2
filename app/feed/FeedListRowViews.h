#pragma once
// The feed's own small rows: the next-page loader, the end-of-feed footer and the empty state.
#include "app/feed/HomeContentItem.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct LoadingMoreView {
    LoadingMoreViewModel viewModel;
    views::Node body() const;
};

// Its badge pops from a quarter of its size when the row comes on screen.
struct JobListUpToDateView {
    JobListUpToDateViewModel viewModel;
    views::State<double> _scale{0.25};
    views::Node body() const;
};

struct EmptyJobsListView {
    EmptyJobsListViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
