#pragma once
#include "app/events/GlEventsWebViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

// Updated whenever the model's request changes; the request is loaded once.
struct GlEventsWebView {
    views::ObservedObject<GlEventsWebViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
