#pragma once
// The goal choice screen: title and subtitle, the error banner of a failed save, the three goal
// cards and the confirm button pinned at the bottom. `SegmentationChoiceViewContainer` is what
// the coordinators host, with the model injected as environment object.
#include <functional>

#include "app/onboarding/SegmentationChoiceViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SegmentationChoiceCardView {
    SegmentationChoiceCardViewModel viewModel;
    std::function<void(UniversalJourneyStatus)> didSelect;
    views::Node body() const;
};

struct SegmentationChoiceView {
    views::EnvironmentObject<SegmentationChoiceViewModel> viewModel;
    views::Node body() const;
};

struct SegmentationChoiceViewContainer {
    views::EnvironmentObject<SegmentationChoiceViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
