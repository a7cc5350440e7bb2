#include "app/feed/HomeViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "JobService/JobService.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/NotificationSystem.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/ui/ErrorBanner.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/Localization/Localization.h"
#include "platform/views/Style.h"
#include "services/Services/Services.h"

namespace kestrova {

using reactive::Never;
using reactive::Unit;
using FeedPushStatus = NotificationSystem::AuthorizationStatus;

namespace {

// The actions of the feed's own cards (swipes and toggles), whose failures the feed tells.
bool madeInTheFeed(const JobAdSaveManager::ActionResult& result) {
    const auto& context = result.action.context();
    return result.action.kind() == JobAdSaveManager::Action::Kind::dismiss ||
           (context && context->kind == TrackingEvent::JobScreenContext::Case::feedbox);
}

}  // namespace

HomeViewModel::HomeViewModel(std::shared_ptr<JobAdSaveManager> saveManager,
                             reactive::PassthroughSubject<FeedContainerViewModel::Navigation> navigation)
    : contentState(*this, ContentState::loading(makeLoadingPlaceholders())),
      jobadSaveManager(std::move(saveManager)),
      feedBuilder(std::make_shared<FeedBuilder>()),
      navigationSubject(std::move(navigation)) {
    subscribe();
}

HomeViewModel::~HomeViewModel() {
    requestCancellable.cancel();
    cancellables.clear();
}

void HomeViewModel::swipeHintDidPlay() {
    feedBuilder->swipeHintManager.cardToAnimateId.reset();
    feedBuilder->rebuildFeed();
}

lumaform::AlertBannerViewModel HomeViewModel::errorBanner() {
    return errorBannerFor("load_job_offers_error_message");
}

// The subscriptions below live in `cancellables`, which this object cancels when it goes, and
// they all deliver on the main thread: capturing `this` is safe there. Card actions, which can
// outlive the model in a card, hold it weakly (see the card mapping).
void HomeViewModel::subscribe() {
    const auto& env = AppEnvironment::current();

    feedBuilder->feedUpdate.sink([this](const FeedBuilder::Difference& difference) { apply(difference); })
        .store(cancellables);

    // Kept as a member: the shared stream lives only as long as its publisher value does.
    profileStream_ = env.sessionManager->publisher
                        .compactMap([](const Session& session) { return session.state.profile(); })
                        .removeDuplicates()
                        .shareReplay();
    const auto& profiles = *profileStream_;

    auto notification = env.notification;
    auto authorisation = notification->authorizationStatus.merge(notification->getAuthorizationStatus())
                             .removeDuplicates()
                             .receiveOn(env.scheduler);
    auto onlineTests = env.services->userProfile.innoTestsResult.receiveOn(env.scheduler);

    // The profile again whenever the device learns that a school locks shortlists (or no longer
    // does): the feed then stops (or starts again) inviting to them.
    using Key = KeyValueStorage::Key;
    auto schoolLocks = env.userDefaults->didUpdate.filter([](Key key) { return key == Key::shortlistLockedSchools; })
                           .mapToUnit()
                           .prepend(Unit{});
    auto profilesAndLocks = profiles.combineLatest(schoolLocks).map(
        [](const std::tuple<UserProfile, Unit>& latest) { return std::get<0>(latest); });
    authorisation.combineLatest(profilesAndLocks, onlineTests)
        .sink([this](const std::tuple<FeedPushStatus, UserProfile, std::optional<InnoTestsResult>>& latest) {
            feedBuilder->update(std::get<1>(latest), std::get<0>(latest), std::get<2>(latest));
        })
        .store(cancellables);

    // The profile replays at once: the first reload (and the first page request) starts here
    // whenever somebody is signed in. Later profile changes reload the whole feed.
    feedBuilder->allJobAdsDeleted.merge(profiles.mapToUnit()).sink([this](Unit) { reloadFeed(); }).store(cancellables);

    const auto& defaults = *env.userDefaults;
    if (!defaults.getBool(Key::swipeLikeExplaned) && !defaults.getBool(Key::swipeDeleteExplaned)) {
        defaults.didUpdate.first([](Key key) { return key == Key::swipeLikeExplaned || key == Key::swipeDeleteExplaned; })
            .sink([this](Key) { feedBuilder->remove(FeedBuilder::Item::plain(FeedBuilder::Item::Kind::swipeJobsCard)); })
            .store(cancellables);
    }

    jobDetailsSubject
        .sink([this](const JobAdModel& jobAd) {
            navigationSubject.send(FeedContainerViewModel::Navigation::jobDetail(JobDetailsData{jobAd, JobDetailsDisplayContext::feed}));
        })
        .store(cancellables);

    // Delivered at once on the sender's thread; the optimistic success takes the card out
    // before the server answers, and a later failure brings it back.
    jobadSaveManager->actionResult
        .sink([this](const JobAdSaveManager::ActionResult& result) { handle(result); })
        .store(cancellables);
    jobadSaveManager->tellsFailures([](const JobAdSaveManager::ActionResult& result) { return madeInTheFeed(result); })
        .store(cancellables);

    isRefreshing.publisher().dropFirst().sink([this](bool value) { refreshRule(value); }).store(cancellables);
}

void HomeViewModel::handle(const JobAdSaveManager::ActionResult& result) {
    using Result = JobAdSaveManager::ActionResult;
    using ActionKind = JobAdSaveManager::Action::Kind;
    const auto id = result.jobAd.id;
    if (result.kind == Result::Kind::success) {
        actedOn_.insert(id);
        if (const auto position = feedBuilder->jobAds.index(id)) removedAt_[id] = *position;
        views::withAnimation(views::Animation::defaultAnimation(),
                             [&] { feedBuilder->remove(FeedBuilder::Item::jobAd(result.jobAd)); });
        return;
    }
    actedOn_.erase(id);
    const auto removed = removedAt_.find(id);
    if (removed != removedAt_.end()) {
        auto jobAd = result.jobAd;
        jobAd.isSaved = result.isSaved();
        const std::size_t position = removed->second;
        removedAt_.erase(removed);
        views::withAnimation(views::Animation::defaultAnimation(), [&] { feedBuilder->restore(jobAd, position); });
    }
    // Only this feed's own actions (its cards' swipes and toggles) are told here: other screens
    // tell of theirs.
    if (!madeInTheFeed(result)) return;
    const char* key = result.action.kind() == ActionKind::save     ? "job_details_snackbar_save_failure_message"
                      : result.action.kind() == ActionKind::unsave ? "job_details_snackbar_unsave_failure_message"
                                                                   : "home_dismiss_job_failure_message";
    snackbarViewModel = SnackbarViewModel{SnackbarViewModel::SnackbarType::negativeInformation,
                                          localized(key)};
}

void HomeViewModel::publish(ContentState state) {
    if (isVisisble) {
        contentState = std::move(state);
    } else {
        nextContentState = std::move(state);
    }
}

void HomeViewModel::didAppear() {
    isVisisble = true;
    if (nextContentState) {
        auto pending = std::move(*nextContentState);
        nextContentState.reset();
        contentState = std::move(pending);
    }
    readProfileBackIfOwed();
    readAwaitedInnoTestResults();
}

void HomeViewModel::didDisappear() { isVisisble = false; }

const HomeViewModel::ContentState& HomeViewModel::latestContentState() const {
    return nextContentState ? *nextContentState : contentState.get();
}

void HomeViewModel::reloadFeed() {
    publish(ContentState::loading(makeLoadingPlaceholders()));
    content.clear();
    feedBuilder->reset();
    // An ad whose action is still on its way (its outcome unknown included) is left out of the new
    // pages: its failure, or its end where the server never took it, brings it back. The others
    // are the server's to list.
    std::erase_if(removedAt_, [this](const auto& removed) {
        return !jobadSaveManager->hasActionOnItsWay(removed.first) && !jobadSaveManager->hasUnknownOutcome(removed.first);
    });
    loadPage(std::nullopt);
}

void HomeViewModel::loadPage(const std::optional<std::string>& pageToken) {
    const auto& env = AppEnvironment::current();
    const bool isNextPage = pageToken.has_value();
    // The subscription is this object's and dies with it, so `this` outlives every delivery.
    HomeViewModel* self = this;
    requestCancellable =
        env.services->jobs.getFeed(pageToken)
            .receiveOn(env.scheduler)
            .sink(
                [self](const reactive::Completion<JobServiceError>& completion) {
                    if (completion.isFailure()) {
                        // The decision reads the state the screen will show, pending or shown:
                        // a first page failing while the screen is hidden still ends in the
                        // error state with its retry, not in an empty list.
                        if (self->latestContentState().kind() == ContentState::Case::loading) {
                            self->publish(ContentState::error(errorBanner()));
                        } else {
                            self->feedBuilder->requestFailed = true;
                            self->feedBuilder->footerItem.reset();
                            self->feedBuilder->rebuildFeed();
                        }
                    }
                    self->isRefreshing = false;
                },
                [self, isNextPage](const HomeFeed& page) {
                    // A card the student saved or dismissed is not shown again as untouched, even
                    // when the page was made before the server took the action.
                    self->feedBuilder->appendPage(page.jobAds, page.shortlists, page.nextPageToken, isNextPage,
                                                  [self](const foundation::UUID& id) { return self->actedOn_.contains(id); });
                });
}

void HomeViewModel::apply(const FeedBuilder::Difference& difference) {
    for (auto it = difference.removals.rbegin(); it != difference.removals.rend(); ++it) {
        content.erase(content.begin() + static_cast<std::ptrdiff_t>(it->offset));
    }
    for (const auto& insertion : difference.insertions) {
        content.insert(content.begin() + static_cast<std::ptrdiff_t>(insertion.offset), makeContentItem(insertion.element));
    }
    publish(ContentState::content(content));
}

void HomeViewModel::refreshRule(bool value) {
    if (!value) return;
    AppEnvironment::current().analytics->track(TrackingEvent::pullToRefresh());
    switch (contentState.get().kind()) {
        case ContentState::Case::loading: return;  // the load in flight clears the flag
        case ContentState::Case::error: reloadFeed(); return;
        case ContentState::Case::content: loadPage(std::nullopt); return;
    }
}

void HomeViewModel::requestNotificationAuthorization() {
    const auto& env = AppEnvironment::current();
    env.notification->requestAuthorization()
        .receiveOn(env.scheduler)
        .sink([](FeedPushStatus status) {
            const auto& current = AppEnvironment::current();
            switch (status) {
                case FeedPushStatus::authorized:
                    current.analytics->track(
                        TrackingEvent::notificationApproval(TrackingEvent::NotificationApprovalStatus::accepted));
                    current.application->registerForRemoteNotification();
                    break;
                case FeedPushStatus::unauthorized:
                    current.analytics->track(
                        TrackingEvent::notificationApproval(TrackingEvent::NotificationApprovalStatus::refused));
                    break;
                case FeedPushStatus::notDetermined: break;
            }
        })
        .store(cancellables);
}

}  // namespace kestrova
