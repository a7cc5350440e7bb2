#include "app/feed/FeedContainerViewModel.h"

#include <utility>

#include "ABTesting/ABTesting.h"
#include "JobService/JobService.h"
#include "NavigationRouter/NavigationRouter.h"
#include "UserProfileService/ProfileCompletion.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/NotificationAuthorizationViewModel.h"
#include "app/core/NotificationSystem.h"
#include "app/core/SessionManager.h"
#include "app/feed/HomeViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/jobs/ProfilesNavigationButton.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/Localization/Localization.h"
#include "platform/reactive/Empty.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

using reactive::Never;
using Navigation = FeedContainerViewModel::Navigation;
using PushStatus = NotificationSystem::AuthorizationStatus;

// The job ad of each job-ad link, fetched for this subscription; a link the server rejects is
// dropped without a word. The main flow answers the same link by popping to the tabs, on the main
// queue; the fetch starts only once the link has crossed to the main queue too, so its answer
// can never be pushed before that pop and be swept away by it, however fast the server is.
reactive::AnyPublisher<Navigation, Never> jobAdLinks() {
    const auto& env = AppEnvironment::current();
    return env.router->action()
        .receiveOn(env.scheduler)
        .flatMap([](const NavigationAction& action) -> reactive::AnyPublisher<JobAdModel, Never> {
            const auto& services = AppEnvironment::current().services;
            const auto* id = action.kind() == NavigationAction::Kind::jobAd ? action.jobAdId() : nullptr;
            if (!id) return reactive::Empty<JobAdModel>();
            if (!services->jobs.jobDetails) environmentFieldMissing("services.jobs.jobDetails");
            return services->jobs.jobDetails(*id).catchError(
                [](const JobServiceError&) { return reactive::Empty<JobAdModel>(); });
        })
        .receiveOn(env.scheduler)
        .map([](const JobAdModel& jobAd) {
            return Navigation::jobDetail(JobDetailsData{jobAd, JobDetailsDisplayContext::feed});
        });
}

// The wall while the profile's search criteria are incomplete.
bool isLocked(const UserProfile& profile) {
    return ProfileCompletion(profile).isMissing(ProfileCompletion::MissingData::searchCriteria());
}

}  // namespace

FeedContainerViewModel::FeedContainerViewModel(std::shared_ptr<JobAdSaveManager> saveManager)
    : navigationViewModel(std::make_shared<ProfilesNavigationButtonViewModel>(localized("bottom_navigation_jobs_item_title"))),
      jobAdSaveManager_(std::move(saveManager)) {
    navigation = jobAdLinks().merge(navigationSubject_.eraseToAnyPublisher());

    const auto& env = AppEnvironment::current();
    // No hop: with a signed-in session already known, the first screen is set right here.
    env.sessionManager->publisher
        .compactMap([](const Session& session) { return session.state.profile(); })
        .removeDuplicates()
        .map(isLocked)
        .removeDuplicates()
        .sink([this](bool locked) {
            if (locked) {
                screen.set(Screen{Screen::Wall{FeedWallViewModel()}});
            } else {
                screen.set(Screen{Screen::Feed{std::make_shared<HomeViewModel>(jobAdSaveManager_, navigationSubject_)}});
            }
        })
        .store(cancellables);

    // The pre-prompt from the feed, unless the flag keeps it for after the first job details.
    const auto variant = env.abTesting->getVariant
                             ? env.abTesting->getVariant(ABTesting::Key::pushNotificationPrompt).name
                             : std::string("disabled");
    if ((variant == "disabled" || variant == "display_from_the_feed")) {
        env.notification->getAuthorizationStatus()
            .delay(0.3, env.scheduler)
            .receiveOn(env.scheduler)
            .map([](PushStatus status) -> std::shared_ptr<NotificationAuthorizationViewModel> {
                if (status == PushStatus::notDetermined) return std::make_shared<NotificationAuthorizationViewModel>();
                if (status == PushStatus::authorized) {
                    const auto& application = AppEnvironment::current().application;
                    if (application->registerForRemoteNotification) application->registerForRemoteNotification();
                }
                return nullptr;
            })
            .sink([this](std::shared_ptr<NotificationAuthorizationViewModel> prompt) {
                if (prompt) offer(std::move(prompt));
            })
            .store(cancellables);
    }

    if (!env.services->userProfile.syncInnoTests) environmentFieldMissing("services.userProfile.syncInnoTests");
    if (!env.services->jobs.syncSavedJobads) environmentFieldMissing("services.jobs.syncSavedJobads");
    env.services->userProfile.syncInnoTests().sink([](reactive::Unit) {}).store(cancellables);
    env.services->jobs.syncSavedJobads().sink([](reactive::Unit) {}).store(cancellables);
}

void FeedContainerViewModel::offer(std::shared_ptr<NotificationAuthorizationViewModel> prompt) {
    if (feedOnScreen_) {
        notificationSheet.set(std::move(prompt));
    } else {
        promptWaiting_ = true;
    }
}

void FeedContainerViewModel::feedAppeared() {
    feedOnScreen_ = true;
    // Each presentation makes its own model.
    if (std::exchange(promptWaiting_, false)) notificationSheet.set(std::make_shared<NotificationAuthorizationViewModel>());
}

void FeedContainerViewModel::promptClosed() {
    const auto closed = notificationSheet.get();
    notificationSheet.set(nullptr);
    if (closed && !closed->answered()) promptWaiting_ = true;
}

void FeedContainerViewModel::feedDisappeared() {
    feedOnScreen_ = false;
    // Taken down by the model, not answered: it is offered again once the feed is back. One she
    // answered has already left the sheet empty, and one a link took down is waiting already.
    if (notificationSheet.get()) {
        promptWaiting_ = true;
        notificationSheet.set(nullptr);
    }
}

// The subscriptions end first: they refer to the members below them.
FeedContainerViewModel::~FeedContainerViewModel() { cancellables.clear(); }

}  // namespace kestrova
