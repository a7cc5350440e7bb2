#pragma once
// What the saved list of a My jobs container shows, as the save tests read it.
#include "app/myjobs/MyJobsContainerView.h"
#include "app/myjobs/SavedJobAdsViewModel.h"
#include "platform/foundation/UUID.h"

namespace myjobstest {

// Whether the saved list shows the ad.
inline bool savedListHolds(const kestrova::MyJobsContainerViewModel& model, const foundation::UUID& id) {
    const auto* list = model.savedJobsViewModel->state.get().list();
    if (!list) return false;
    for (const auto& item : (*list)->content.get()) {
        if (item.jobAdId() == id) return true;
    }
    return false;
}

// Whether the saved list shows its content or its empty state (it is not loading or failed).
inline bool savedListShown(const kestrova::MyJobsContainerViewModel& model) {
    using Kind = kestrova::SavedJobAdsViewModel::State::Kind;
    const auto kind = model.savedJobsViewModel->state.get().kind();
    return kind == Kind::content || kind == Kind::emptyJob;
}

}  // namespace myjobstest
