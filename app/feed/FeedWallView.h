#pragma once
// The locked feed wall: why the feed is locked and the one button that opens the job-search
// criteria flow. Each appearance is a "feed_locked" screen view.
#include "app/feed/FeedWallViewModel.h"
#include "platform/views/Node.h"

namespace kestrova {

struct FeedWallView {
    FeedWallViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
