#pragma once
// The feed's card of one shortlist offer, and the shortlist-state card. A tap on the offer opens
// its details through the router with the whole record (no further server call, no answer
// asked); a tap on the state card is tracked, then runs the card's action.
#include <memory>

#include "app/shortlist/ShortlistCardViewModel.h"
#include "platform/views/Node.h"

namespace kestrova {

struct ShortlistCardView {
    ShortlistCardViewModel viewModel;
    views::Node body() const;
    void openShortlist() const;
};

// Shared: the feed marks the card displayed once reported.
struct ShortlistableCardView {
    std::shared_ptr<ShortlistableCardViewModel> viewModel;
    views::Node body() const;
    // The card's tap: the click tracked before the action runs.
    static void didTap(const ShortlistableCardViewModel& card);
};

}  // namespace kestrova
