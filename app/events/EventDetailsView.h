#pragma once
// The event details screen: the header with cover, title and kind; the failure banner with its
// reload button; the information block, the organiser, the description and the attending
// companies; and the bottom buttons. Sections show a shimmer while the event loads.
#include "app/events/EventDetailBottomButtonsViewModel.h"
#include "app/events/EventDetailsViewModel.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"

namespace kestrova {

// Adds the navigation bar with the share button.
struct EventDetailsViewContainer {
    views::EnvironmentObject<EventDetailsViewModel> viewModel;
    views::Node body() const;
};

struct EventDetailsView {
    views::EnvironmentObject<EventDetailsViewModel> viewModel;
    views::Node body() const;
};

struct EventDetailHeaderView {
    EventDetailHeaderViewModel viewModel;
    views::Node body() const;
};

struct EventDetailBottomButtonsView {
    views::ObservedObject<EventDetailBottomButtonsViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
