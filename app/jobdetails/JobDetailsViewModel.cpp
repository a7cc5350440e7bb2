/*
 * Assembles the job details screen from one ad through three factories, then reacts to events
 * while the screen is open. makeCommon builds the blocks that the factories share, and each
 * factory then adds the banner, sharing, saving or applying that suits its ad. Save results,
 * applications on their way and accepted applications arrive through subscriptions that filter on
 * the ad's id and hold the model weakly. onAppear works apart from these, at each appearance: it
 * either reports the screen view at once or opens the walkthrough and leaves the report until that
 * is finished.
 */
#include "app/jobdetails/JobDetailsViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/apply/ApplyComponentViewModel.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/jobdetails/JobDescriptionViewModel.h"
#include "app/jobdetails/JobDetailCompanyViewModel.h"
#include "app/jobdetails/JobDetailsHeaderViewModel.h"
#include "app/jobs/ApplicationData.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/jobs/SaveButton.h"
#include "app/ui/ActivityViewModel.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/Localization/Localization.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Just.h"
#include "platform/views/Style.h"

namespace kestrova {

namespace {

// Delays only the opening of the walkthrough in onAppear; its closing is merged in after the delay
// and does not wait for it.
constexpr double kWalkthroughDelay = 0.3;

// The time comes from the environment's replaceable date function, so whatever clock is installed
// there decides the day shown after an application.
foundation::Date now() {
    const auto& date = AppEnvironment::current().date;
    return date();
}

// What the snackbar says after a save result for this screen's job ad; none for the rest.
std::optional<SnackbarViewModel> snackbar(const JobAdSaveManager::ActionResult& result) {
    using Kind = JobAdSaveManager::Action::Kind;
    const auto action = result.action.kind();
    if (action == Kind::dismiss) return std::nullopt;
    // With dismiss already returned, whatever is not a save takes the unsave wording, both on
    // success and on failure.
    const bool save = action == Kind::save;
    if (result.kind == JobAdSaveManager::ActionResult::Kind::success) {
        return SnackbarViewModel{SnackbarViewModel::SnackbarType::information,
                                 localized(save ? "job_details_snackbar_save_message" : "job_details_snackbar_unsave_message")};
    }
    // The optimistic confirmation was shown already: a failure replaces it, so the student is
    // not left believing the job was saved (or removed).
    return SnackbarViewModel{SnackbarViewModel::SnackbarType::negativeInformation,
                             localized(save ? "job_details_snackbar_save_failure_message"
                                           : "job_details_snackbar_unsave_failure_message")};
}

}  // namespace

// The parameters have the members' names: inside the parentheses the parameter is meant, and it is
// moved from. Subscriptions cannot start here, because weak_from_this gives an empty pointer until
// make_shared has finished.
JobDetailsViewModel::JobDetailsViewModel(Token, JobAdModel job, std::shared_ptr<JobAdSaveManager> jobAdSaveManager,
                                         ContentContext contentContext)
    : job(std::move(job)), contentContext(std::move(contentContext)), jobAdSaveManager(std::move(jobAdSaveManager)) {}

JobDetailsViewModel::~JobDetailsViewModel() = default;

// Runs first in each factory and returns null without a profile, which the factories pass on
// before touching the model. The result has only the header, company and description blocks;
// banner, sharing, saving and applying are still empty.
std::shared_ptr<JobDetailsViewModel> JobDetailsViewModel::makeCommon(const JobAdModel& job,
                                                                     std::shared_ptr<JobAdSaveManager> manager) {
    const auto profile = signedInProfile();
    if (!profile) {
        const auto& monitoring = AppEnvironment::current().monitoring;
        monitoring->logger.error("job details opened without a signed-in profile", {{"job id", job.id.uuidString()}});
        return nullptr;
    }
    // This one context goes to the company and description models and is kept for the screen view,
    // so they all describe the same ad, owner and school.
    const ContentContext context{ContentContext::Content::jobOffer(job.id), ContentContext::Owner::company(job.companyId),
                                 profile->school.uuid, !job.privateOffer};
    // Token is private, so although the constructor is public only this class can name it. Going
    // through make_shared is what lets the follow methods take weak pointers to the model.
    auto model = std::make_shared<JobDetailsViewModel>(Token{}, job, std::move(manager), context);
    model->headerViewModel =
        std::make_shared<JobDetailsHeaderViewModel>(JobDetailsHeaderViewModel::Data::make(job, profile->school));
    if (job.companyId) model->companySectionViewModel = std::make_shared<JobDetailCompanyViewModel>(*job.companyId, context);
    model->jobDescritpionSectionTitle = localized("job_details_job_description");
    model->descriptionViewModel = std::make_shared<JobDescriptionViewModel>(
        JobDescriptionViewModel::JobType::jobAd(job.id, job.description), context);
    return model;
}

// The order matters: the common blocks come first, then the check for an earlier application, then
// the apply blocks, and the subscriptions that read those blocks come last.
std::shared_ptr<JobDetailsViewModel> JobDetailsViewModel::make(const JobAdModel& job,
                                                               std::shared_ptr<JobAdSaveManager> jobAdSaveManager,
                                                               JobDetailsDisplayContext displayContext) {
    auto model = makeCommon(job, std::move(jobAdSaveManager));
    if (!model) return nullptr;
    model->makeShareContent();
    // Takes the manager from the model, since the parameter was moved away in the call to
    // makeCommon.
    model->saveButtonViewModel = SaveJobButtonViewModel::make(job, model->jobAdSaveManager);
    // Already applied, whichever list the ad came from: its record says so, or this flow saw the
    // application accepted (a feed or search record is older than that). It opens as a screen
    // does after its own application: the day of it, and nothing to apply with.
    if (const auto applied = model->appliedState()) {
        model->messageBanner = applied->banner;
        model->followSaveResults();
        return model;
    }
    auto top = std::make_shared<ApplyComponentViewModel>(job, displayContext);
    auto bottom = std::make_shared<ApplyComponentViewModel>(job, displayContext);
    // Must come before the two moves below, which leave top and bottom null. A request from either
    // block comes out of the one merged publisher.
    model->applyClikedPublisher = top->applyPublisher.merge(bottom->applyPublisher);
    model->topApplyComponentViewModel = std::move(top);
    model->bottomApplyComponentViewModel = std::move(bottom);
    model->followSaveResults();
    // Needs the apply components in place: it sets their sending state immediately, before any
    // event arrives.
    model->followApplications();
    return model;
}

// Takes the day from the ad's own record and does not ask the save manager. Without a day the
// screen still opens, just without a banner. Unlike make, it creates no save button and starts no
// subscriptions.
std::shared_ptr<JobDetailsViewModel> JobDetailsViewModel::makeApplied(const JobAdModel& appliedJob,
                                                                      std::shared_ptr<JobAdSaveManager> jobAdSaveManager) {
    auto model = makeCommon(appliedJob, std::move(jobAdSaveManager));
    if (!model) return nullptr;
    model->makeShareContent();
    if (appliedJob.stateUpdateTime) {
        model->messageBanner = MessageBannerComponentViewModel::jobApplied(appliedJob.stateUpdateTime->date());
    } else {
        const auto& monitoring = AppEnvironment::current().monitoring;
        // The job is named; the student is not (no user identifiers in logs).
        monitoring->logger.warning("applied job without application date", {{"job id", appliedJob.id.uuidString()}});
    }
    return model;
}

std::shared_ptr<JobDetailsViewModel> JobDetailsViewModel::makeArchived(const JobAdModel& archivedJob,
                                                                       std::shared_ptr<JobAdSaveManager> jobAdSaveManager) {
    auto model = makeCommon(archivedJob, std::move(jobAdSaveManager));
    if (!model) return nullptr;
    model->messageBanner = MessageBannerComponentViewModel::jobArchived();
    return model;
}

// Two levels of optional: no AppliedState means not applied, while an AppliedState with an empty
// banner means applied on an unknown day. The manager's date is asked first and wins even if the
// record's status is not applied; for example, a record still marked otherwise gives a banner as
// soon as the manager has a date for its id.
std::optional<JobDetailsViewModel::AppliedState> JobDetailsViewModel::appliedState() const {
    if (jobAdSaveManager) {
        if (const auto date = jobAdSaveManager->applicationDate(job.id)) {
            return AppliedState{MessageBannerComponentViewModel::jobApplied(*date)};
        }
    }
    if (job.status != Status::applied) return std::nullopt;
    if (job.stateUpdateTime) return AppliedState{MessageBannerComponentViewModel::jobApplied(job.stateUpdateTime->date())};
    const auto& monitoring = AppEnvironment::current().monitoring;
    monitoring->logger.warning("applied job without application date", {{"job id", job.id.uuidString()}});
    return AppliedState{std::nullopt};
}

void JobDetailsViewModel::makeShareContent() {
    // JobData::make can answer none for an ad; shareContent then stays null, which means there is
    // nothing to share.
    if (auto data = ActivityViewModel::JobData::make(job)) {
        shareContent = std::make_shared<ActivityViewModel>(ActivityViewModel::Activity::job(std::move(*data)));
    }
}

// Called after construction, when weak_from_this works. The closures capture a weak pointer
// because the subscriptions are stored in the model itself, and a strong one would keep the model
// alive through its own member.
void JobDetailsViewModel::followSaveResults() {
    std::weak_ptr<JobDetailsViewModel> weak = weak_from_this();
    const auto id = job.id;
    jobAdSaveManager->actionResult
        .filter([id](const JobAdSaveManager::ActionResult& result) { return result.jobAd.id == id; })
        .sink([weak](const JobAdSaveManager::ActionResult& result) {
            auto self = weak.lock();
            if (!self) return;
            // A dismiss gives no message and leaves the current snackbar as it is, rather than
            // clearing it.
            if (auto message = snackbar(result)) self->snackbarViewModel = std::move(message);
        })
        .store(cancellables);
    // The failures of the ad's saves and unsaves are told in this screen's banner while it is up.
    jobAdSaveManager
        ->tellsFailures([id](const JobAdSaveManager::ActionResult& result) {
            // Leaves out dismiss just as snackbar() does: this screen has no message for one, so
            // it must not claim to tell its failure.
            return result.jobAd.id == id && result.action.kind() != JobAdSaveManager::Action::Kind::dismiss;
        })
        .store(cancellables);
}

void JobDetailsViewModel::followApplications() {
    std::weak_ptr<JobDetailsViewModel> weak = weak_from_this();
    const auto id = job.id;
    // An application to the ad on its way, from this screen or one opened before it: the apply
    // buttons say so until its answer lands, then show the ad applied or offer it again.
    auto showSending = [weak, id] {
        auto self = weak.lock();
        if (!self) return;
        // Asks the manager for the current state instead of counting change events, so repeated
        // events for the same ad do no harm.
        const bool sending = self->jobAdSaveManager->isApplying(id);
        for (const auto& component : {self->topApplyComponentViewModel.get(), self->bottomApplyComponentViewModel.get()}) {
            // The components become null once an application is accepted, and a later change event
            // can still arrive.
            if (component) component->isSending = sending;
        }
    };
    // Read once up front, so an application already under way when the screen opens shows without
    // waiting for the next change.
    showSending();
    jobAdSaveManager->applyingChanged.filter([id](const foundation::UUID& changed) { return changed == id; })
        .sink([showSending](const foundation::UUID&) { showSending(); })
        .store(cancellables);
    foundation::NotificationCenter::defaultCenter()
        .publisher(kDidApplyJobNotification)
        .filter([id](const foundation::Notification& notification) { return appliedJobId(notification) == id; })
        .sink([weak](const foundation::Notification&) {
            auto self = weak.lock();
            if (!self) return;
            // The day is the moment the notification is handled. The job member is const and keeps
            // its old status, so from here on the banner and the missing apply blocks are what
            // show the ad as applied.
            self->messageBanner = MessageBannerComponentViewModel::jobApplied(now());
            self->topApplyComponentViewModel = nullptr;
            self->bottomApplyComponentViewModel = nullptr;
        })
        .store(cancellables);
}

void JobDetailsViewModel::trackScreenView() const {
    const auto& analytics = AppEnvironment::current().analytics;
    analytics->track(TrackingEvent::screenViewed("job_detail", std::nullopt, contentContext));
}

// Sorts each appearance into one of two paths. A private ad, an ad without external apply or a
// walkthrough already completed reports the screen view immediately. Otherwise the panel opens
// after the delay, and the report waits for the key to be written.
void JobDetailsViewModel::onAppear() {
    const auto& env = AppEnvironment::current();
    // A save or unsave of the ad whose outcome was left unknown is read again now.
    if (jobAdSaveManager) jobAdSaveManager->readAgainIfUnknown(job.id);
    const bool applies = !job.privateOffer && job.applyType == JobAd::ApplyType::external &&
                         !env.userDefaults->getBool(KeyValueStorage::Key::jobDetailsWalkthroughDisplayed);
    if (!applies) {
        // Drops the stream of an earlier appearance first, so it can neither reopen the panel nor
        // report a second screen view.
        walkthrough_ = {};
        walkthroughViewModel = nullptr;
        isWalkthroughVisible = false;
        trackScreenView();
        return;
    }
    std::weak_ptr<JobDetailsViewModel> weak = weak_from_this();
    // The merged stream carries visibility: true once after the delay, then false when the key is
    // written.
    auto show = reactive::Just<bool>(true).eraseToAnyPublisher().delay(kWalkthroughDelay, env.scheduler);
    // The walkthrough writes the key when its last step is confirmed: it closes, and the screen
    // view of this appearance is reported then.
    auto done = env.userDefaults->didUpdate
                    .first([](KeyValueStorage::Key key) {
                        return rawValue(key) == rawValue(KeyValueStorage::Key::jobDetailsWalkthroughDisplayed);
                    })
                    .map([](KeyValueStorage::Key) { return false; })
                    .handleEvents({.receiveOutput = [weak](const bool&) {
                        // Runs as the key update passes through, ahead of the receiveOn below, so
                        // the report does not depend on the closing animation.
                        if (auto self = weak.lock()) self->trackScreenView();
                    }});
    // Replaces the stream of the previous appearance. The sink holds the model weakly because the
    // model owns walkthrough_.
    walkthrough_ = show.merge(done).receiveOn(env.scheduler).sink([weak](bool visible) {
        auto self = weak.lock();
        if (!self) return;
        if (!visible) {
            self->walkthroughViewModel = nullptr;
        } else if (!self->walkthroughViewModel) {
            // Made only when there is none, so an appearance with the panel still open keeps the
            // page the student had reached.
            self->walkthroughViewModel = std::make_shared<WalkthroughViewModel>();
        }
        // Comes after walkthroughViewModel is set or cleared: that field is not Published, so this
        // change is the one observers hear about, and by then the panel's model must be ready.
        views::withAnimation(views::Animation::defaultAnimation(), [&] { self->isWalkthroughVisible = visible; });
    });
}

}  // namespace kestrova
