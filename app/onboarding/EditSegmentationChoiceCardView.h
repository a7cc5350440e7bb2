#pragma once
// The goal card of the edit-profile screen: a card without a goal opens the goal choice with a
// tap anywhere; a card with one, only through its edit button; a card still loading shimmers.
#include "app/onboarding/EditSegmentationChoiceCardViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct EditSegmentationChoiceCardView {
    views::ObservedObject<EditSegmentationChoiceCardViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
