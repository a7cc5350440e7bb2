#pragma once
// One card of the applied list: a job ad or a shortlist offer the student applied to. A job
// ad's tap goes to the list (which opens its details); a shortlist's goes to the router.
#include <memory>

#include "JobService/JobListRecords.h"
#include "app/jobs/JobViewModel.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"

namespace kestrova {

class AppliedJobCardViewModel : public reactive::ObservableObject {
public:
    using JobWrapper = AppliedJobsList::JobWrapper;

private:
    struct Token {};

public:
    AppliedJobCardViewModel(Token, JobViewModel jobViewModel, foundation::UUID id,
                            reactive::PassthroughSubject<JobWrapper> didSelectPublisher, JobWrapper wrapper);
    // A card around an applied item, sending its taps on `didSelectPublisher`.
    static std::shared_ptr<AppliedJobCardViewModel> make(const JobWrapper& wrapper,
                                                         reactive::PassthroughSubject<JobWrapper> didSelectPublisher);
    // A sample card for the loading state, with a fresh random id.
    static std::shared_ptr<AppliedJobCardViewModel> placeholder();

    JobViewModel jobViewModel;
    foundation::UUID id;
    JobWrapper wrapper;

    void didSelect();

    friend bool operator==(const AppliedJobCardViewModel& a, const AppliedJobCardViewModel& b) { return a.id == b.id; }

private:
    reactive::PassthroughSubject<JobWrapper> didSelectPublisher;
};

}  // namespace kestrova
