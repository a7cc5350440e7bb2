/*
 * Pairs a shared, read-only details model with its drawing; the pointer must be set before `body`
 * runs.
 */
#pragma once
#include "app/events/EventDetailInformationsViewModel.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Node.h"

namespace kestrova {

struct EventDetailInformationsView {
    std::shared_ptr<const EventDetailInformationsViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
