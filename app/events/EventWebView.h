/*
 * Describes the web page as a view around a shared model.
 */
#pragma once
#include "app/events/EventWebViewModel.h"
#include "platform/views/Node.h"

namespace kestrova {

struct EventsWebView {
    std::shared_ptr<EventWebViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
