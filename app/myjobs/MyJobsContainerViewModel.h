#pragma once
// The content of the my-jobs tab: a header with the tab's title, the profile button and a
// switch between the saved and the applied lists. Owns both lists (switching keeps each one's
// state) and joins their requests to open a job ad into one stream.
#include <memory>
#include <optional>
#include <string>

#include "app/core/JobDetailsData.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class AppliedJobsViewModel;
class JobAdSaveManager;
class ProfilesNavigationButtonViewModel;
class SavedJobAdsViewModel;

class MyJobsContainerViewModel : public reactive::ObservableObject {
public:
    enum class Segment { saved = 0, applied = 1 };
    static std::optional<Segment> segment(int rawValue);
    static const char* titleKey(Segment segment);

    explicit MyJobsContainerViewModel(std::shared_ptr<JobAdSaveManager> jobAdSaveManager);

    reactive::Published<Segment> currentSegment;
    // Job ads to open from either list: saved ones as saved, applied job ads as applied.
    reactive::AnyPublisher<JobDetailsData, reactive::Never> presentJobDetails;
    std::shared_ptr<SavedJobAdsViewModel> savedJobsViewModel;
    std::shared_ptr<AppliedJobsViewModel> appliedJobsViewModel;
    std::shared_ptr<ProfilesNavigationButtonViewModel> navigationViewModel;
};

}  // namespace kestrova
