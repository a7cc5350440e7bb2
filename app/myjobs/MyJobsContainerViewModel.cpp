/*
 * Creates the models of both segments and joins their taps into the single stream
 * `presentJobDetails`, so whoever shows job details needs one subscription. The tab starts on the
 * saved segment. Creating the applied model sends no request; its first load waits until its view
 * appears.
 */
#include "app/myjobs/MyJobsContainerViewModel.h"

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/jobs/ProfilesNavigationButton.h"
#include "app/myjobs/AppliedJobsViewModel.h"
#include "app/myjobs/SavedJobAdsViewModel.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

// Maps 0 to saved and 1 to applied; another number, such as 2, gives none, so the caller has to
// handle an unknown segment.
std::optional<MyJobsContainerViewModel::Segment> MyJobsContainerViewModel::segment(int rawValue) {
    if (rawValue == 0) return Segment::saved;
    if (rawValue == 1) return Segment::applied;
    return std::nullopt;
}

const char* MyJobsContainerViewModel::titleKey(Segment segment) {
    return segment == Segment::saved ? "my_jobs_container_saved_segment_title" : "my_jobs_container_applied_segment_title";
}

MyJobsContainerViewModel::MyJobsContainerViewModel(std::shared_ptr<JobAdSaveManager> jobAdSaveManager)
    : currentSegment(*this, Segment::saved) {
    navigationViewModel = std::make_shared<ProfilesNavigationButtonViewModel>(
        localized("bottom_navigation_saved_item_title"));
    savedJobsViewModel = std::make_shared<SavedJobAdsViewModel>(std::move(jobAdSaveManager));
    appliedJobsViewModel = std::make_shared<AppliedJobsViewModel>();
    // A shortlist is opened by the applied list itself, through the router.
    auto applied = appliedJobsViewModel->presentJobWrapper.compactMap(
        [](const AppliedJobsList::JobWrapper& wrapper) -> std::optional<JobDetailsData> {
            auto jobAd = wrapper.jobAd();
            // Returning none drops the item from the stream, so only job ads become details data.
            if (!jobAd) return std::nullopt;
            return JobDetailsData{std::move(*jobAd), JobDetailsDisplayContext::applied};
        });
    // Both list models must exist by now, since the merge is built from their publishers.
    presentJobDetails = savedJobsViewModel->presentJobDetails.merge(applied);
}

}  // namespace kestrova
