#pragma once
// The empty saved list: title, message, the criteria button when it applies, and the
// illustration. Its model comes from the environment (the saved list puts it there).
#include "app/myjobs/EmptySavedJobAdsViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct EmptySavedJobAdsView {
    views::EnvironmentObject<EmptySavedJobAdsViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
