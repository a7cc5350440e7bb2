#pragma once
// The save toggle of the job details bar: `SaveJobButtonViewModel` turns a tap into a save or an
// unsave of the shared job-save manager and follows the manager's results for its own job ad,
// whichever screen caused them; `SaveJobButton` draws the toggle.
#include <memory>
#include <string>

#include "JobService/JobAdModel.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class JobAdSaveManager;

class SaveJobButtonViewModel : public reactive::ObservableObject,
                               public std::enable_shared_from_this<SaveJobButtonViewModel> {
public:
    // Both subscriptions hold the model weakly, hence the shared pointer.
    static std::shared_ptr<SaveJobButtonViewModel> make(JobAdModel job, std::shared_ptr<JobAdSaveManager> jobAdSaveManager);

    // True while a tap is being handed to the manager; the toggle is disabled meanwhile.
    reactive::Published<bool> isUserInteractionDisabled{*this, false};
    // The spoken state of the toggle.
    std::string accessibilityValue;
    // The job ad on show; its saved flag is the toggle's state, the manager's when the student
    // acted on the ad in this session.
    JobAdModel job;
    const std::shared_ptr<JobAdSaveManager> jobAdSaveManager;
    reactive::PassthroughSubject<bool, reactive::Never> didTapSaveSubject;

    // The toggle's binding: writing stores the value, then sends it on `didTapSaveSubject`.
    bool isSaved() const { return job.isSaved; }
    void setIsSaved(bool value);

private:
    SaveJobButtonViewModel(JobAdModel job, std::shared_ptr<JobAdSaveManager> jobAdSaveManager);
    void didTapSave(bool value);

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

struct SaveJobButton {
    views::ObservedObject<SaveJobButtonViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
