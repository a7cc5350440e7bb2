#pragma once
// The profile's opt-in card: the explanation, the more-information link and the switch, which a
// spinner replaces while a change is being saved; the card carries the badge while the opt-in is
// off and presents the model's alert.
#include "app/shortlist/ShortlistOptionViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct ShortlistOptionView {
    views::ObservedObject<ShortlistOptionViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
