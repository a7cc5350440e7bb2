#pragma once
// The school choice step as the student sees it: the school field that opens the school picker,
// the self-taught link, the partnership banner of career-centre schools, the help button and the
// next button, which shows its progress while the single sign-on retrieval runs.
#include <memory>

#include "app/core/WindowKey.h"
#include "app/onboarding/SchoolChoiceViewModel.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SchoolPatnershipView {
    SchoolPatnershipViewModel viewModel;
    views::Node body() const;
};

struct SchoolChoiceView {
    views::EnvironmentObject<SchoolChoiceViewModel> viewModel;
    views::Node body() const;
};

struct SchoolChoiceViewContainer {
    views::EnvironmentObject<SchoolChoiceViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
