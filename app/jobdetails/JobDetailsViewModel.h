#pragma once
// The model of the job details screen: it builds the models of the screen's blocks from one job
// ad and the way it was reached, keeps the screen in step with saves and applications made while
// it is open, and decides when the walkthrough shows and when the screen view is reported.
#include <memory>
#include <optional>
#include <string>

#include "Analytics/ContentContext.h"
#include "JobService/JobAdModel.h"
#include "app/core/JobDetailsData.h"
#include "app/jobdetails/MessageBannerComponentViewModel.h"
#include "app/jobdetails/WalkthroughViewModel.h"
#include "app/jobs/JobApplyType.h"
#include "app/ui/SnackbarView.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class JobAdSaveManager;
class JobDetailsHeaderViewModel;
class JobDescriptionViewModel;
class ActivityViewModel;
class ApplyComponentViewModel;
class JobDetailCompanyViewModel;
class SaveJobButtonViewModel;

class JobDetailsViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<JobDetailsViewModel> {
public:
    // A job ad from the feed, the saved list or the search, not archived: save toggle, apply
    // blocks, and the screen follows saves and applications.
    static std::shared_ptr<JobDetailsViewModel> make(const JobAdModel& job, std::shared_ptr<JobAdSaveManager> jobAdSaveManager,
                                                     JobDetailsDisplayContext displayContext);
    // A job ad of the applied list: the banner with the day of the application.
    static std::shared_ptr<JobDetailsViewModel> makeApplied(const JobAdModel& appliedJob,
                                                            std::shared_ptr<JobAdSaveManager> jobAdSaveManager);
    // An archived job ad: the expiry banner, nothing to share, save or apply.
    static std::shared_ptr<JobDetailsViewModel> makeArchived(const JobAdModel& archivedJob,
                                                             std::shared_ptr<JobAdSaveManager> jobAdSaveManager);
    // Each factory answers none while nobody is signed in: the header needs the student's school,
    // and job details is only ever opened in the signed-in app.

    ~JobDetailsViewModel() override;

    std::shared_ptr<JobDetailsHeaderViewModel> headerViewModel;
    std::shared_ptr<JobDetailCompanyViewModel> companySectionViewModel;  // none without a company id
    std::string jobDescritpionSectionTitle;
    reactive::Published<std::optional<SnackbarViewModel>> snackbarViewModel{*this, std::nullopt};
    reactive::Published<bool> isWalkthroughVisible{*this, false};
    // The walkthrough panel's model while it is visible: a new one each time it shows.
    std::shared_ptr<WalkthroughViewModel> walkthroughViewModel;
    reactive::Published<std::optional<MessageBannerComponentViewModel>> messageBanner{*this, std::nullopt};
    reactive::Published<std::shared_ptr<ApplyComponentViewModel>> topApplyComponentViewModel{*this, nullptr};
    reactive::Published<std::shared_ptr<ApplyComponentViewModel>> bottomApplyComponentViewModel{*this, nullptr};
    std::shared_ptr<ActivityViewModel> shareContent;  // none: nothing to share
    std::shared_ptr<SaveJobButtonViewModel> saveButtonViewModel;  // none: no save toggle
    std::shared_ptr<JobDescriptionViewModel> descriptionViewModel;
    // The apply requests of both apply blocks, for the coordinator; none without apply blocks.
    // It stays after an application, when the blocks are gone.
    std::optional<reactive::AnyPublisher<JobApplyType, reactive::Never>> applyClikedPublisher;
    const JobAdModel job;
    const ContentContext contentContext;

    // The screen calls it each time it is shown.
    void onAppear();

private:
    struct Token {};

public:
    JobDetailsViewModel(Token, JobAdModel job, std::shared_ptr<JobAdSaveManager> jobAdSaveManager, ContentContext contentContext);

private:
    static std::shared_ptr<JobDetailsViewModel> makeCommon(const JobAdModel& job, std::shared_ptr<JobAdSaveManager> manager);
    // An ad already applied to, with the banner that gives the day (none when the record has no day).
    struct AppliedState {
        std::optional<MessageBannerComponentViewModel> banner;
    };
    std::optional<AppliedState> appliedState() const;
    void makeShareContent();
    void followSaveResults();
    void followApplications();
    void trackScreenView() const;

    // One walkthrough stream for the screen, replaced at each appearance, so writing the key
    // reports the screen view once however often the screen appeared before.
    const std::shared_ptr<JobAdSaveManager> jobAdSaveManager;
    reactive::AnyCancellable walkthrough_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
