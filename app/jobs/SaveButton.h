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
    // The job ad on show, its saved flag as the server gave it (or as the manager's last result
    // left it); the toggle shows `isSaved()`.
    JobAdModel job;
    const std::shared_ptr<JobAdSaveManager> jobAdSaveManager;
    reactive::PassthroughSubject<bool, reactive::Never> didTapSaveSubject;

    // The toggle's state: where the manager has the ad (her last action while it is on its way or
    // unsettled, what the server holds once settled), else the ad as the server gave it. The
    // view shows it and a tap turns what it showed.
    bool isSaved() const;
    // The toggle's binding: writing stores the value, then sends it on `didTapSaveSubject`.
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
