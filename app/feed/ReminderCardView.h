#pragma once
// The reminder card: icon, title, subtitle and a text drawn like a button; the whole card is one
// button.
#include <memory>

#include "app/feed/ReminderCardViewModel.h"
#include "platform/views/Node.h"

namespace kestrova {

struct ReminderCardView {
    std::shared_ptr<ReminderCardViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
