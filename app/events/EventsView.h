#pragma once
// The events tab: the header with the tab title, the profile button and the search field, above
// the list of the events list model with its loading, error and empty looks; and one event card.
#include "app/events/EventCardViewModel.h"
#include "app/events/EventsViewModel.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"

namespace kestrova {

// Hides the navigation bar and reports the screen view each time it comes on screen.
struct EventsViewContainer {
    views::EnvironmentObject<EventsViewModel> viewModel;
    views::Node body() const;
};

struct EventsView {
    views::Environment<views::ColorScheme> colorScheme{&views::EnvironmentValues::colorScheme};
    views::EnvironmentObject<EventsViewModel> viewModel;
    views::Node body() const;
};

struct EmptyEventsView {
    EmptyEventsViewModel viewModel;
    views::Node body() const;
};

// A tap anywhere on the card opens the event's details through the router.
struct EventCardView {
    EventCardViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
