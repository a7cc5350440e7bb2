// The conversion of the feed builder's rows into display rows with their card models, and the
// actions those cards call back: profile, resume, settings, next page, push permission and the
// shortlist-enabled flow.
#include <memory>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/core/AppEnvironment.h"
#include "app/feed/HomeViewModel.h"
#include "app/feed/ReminderCardViewModel.h"
#include "app/feed/SubscribeToJobAlertCardViewModel.h"
#include "app/jobs/JobAdCardViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/resume/InnoTestCards.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Components.h"

namespace kestrova {

namespace {

using Kind = FeedBuilder::Item::Kind;
using ReminderType = ReminderCardViewModel::ReminderType;

std::function<void()> navigateAction(NavigationRouter::Action action) {
    return [action] { AppEnvironment::current().router->navigate(action); };
}

std::function<void()> settingsAction() {
    return [] { AppEnvironment::current().application->openAppSettings(); };
}

std::shared_ptr<ReminderCardViewModel> reminder(ReminderType type, std::function<void()> didSelect) {
    return std::make_shared<ReminderCardViewModel>(type, std::move(didSelect));
}

}  // namespace

HomeContentItem HomeViewModel::makeContentItem(const FeedBuilder::Item& item) {
    std::weak_ptr<HomeViewModel> weak = weak_from_this();
    const auto& localization = *AppEnvironment::current().localization;
    switch (item.kind()) {
        case Kind::bannerError:
            if (!item.bannerErrorValue()) return HomeContentItem::bannerError(nullptr);
            return HomeContentItem::bannerError(std::make_shared<const lumaform::AlertBannerViewModel>(errorBanner()));
        case Kind::nextPageLoader: {
            const std::string token = *item.pageToken();
            return HomeContentItem::loadMoreJobs(LoadingMoreViewModel{[weak, token] {
                // Tracked even when the feed is gone: the row did ask for more.
                AppEnvironment::current().analytics->track(
                    TrackingEvent::infiniteScroll(TrackingEvent::InfiniteScrollStatus::moreToSee));
                if (auto self = weak.lock()) self->loadPage(token);
            }});
        }
        case Kind::noJobs: return HomeContentItem::emptyJob(EmptyJobsListViewModel());
        case Kind::upToDate:
            return HomeContentItem::uptodateList(JobListUpToDateViewModel{localization.localize("home_end_feed_list_title"),
                                                                          localization.localize("home_end_feed_list_description")});
        case Kind::missingResumeCard:
            return HomeContentItem::reminderCard(reminder(ReminderType::resume, navigateAction(NavigationRouter::Action::resume())));
        case Kind::enableNotification:
            return HomeContentItem::reminderCard(reminder(ReminderType::enableNotification, [weak] {
                if (auto self = weak.lock()) self->requestNotificationAuthorization();
            }));
        case Kind::disabledNotification:
            return HomeContentItem::reminderCard(reminder(ReminderType::disabledNotification, settingsAction()));
        case Kind::shortlistOptinCard:
            return HomeContentItem::reminderCard(
                reminder(ReminderType::shortlistOptin, navigateAction(NavigationRouter::Action::profile())));
        case Kind::subscribeToJobAlert:
            return HomeContentItem::subscribeToJobAlert(std::make_shared<SubscribeToJobAlertCardViewModel>());
        case Kind::swipeJobsCard: return HomeContentItem::swipeJobCard(SwipeJobCardViewModel());
        case Kind::jobAd:
            return HomeContentItem::job(JobAdCardViewModel::make(*item.jobAdValue(), jobDetailsSubject, jobadSaveManager,
                                                                 JobAdCardViewModel::DisplayContext::feed(false)));
        case Kind::tutoSwipe:
            // A details subject of its own: the tutorial's taps open nothing. Its swipe is hers,
            // made with the feed's save manager as on the ordinary row.
            return HomeContentItem::tutoSwipe(JobAdCardViewModel::make(*item.jobAdValue(), JobAdCardViewModel::DetailsSubject(),
                                                                       jobadSaveManager, JobAdCardViewModel::DisplayContext::feed(false)));
        case Kind::shortlistState:
            if (item.shortlistStateValue() == FeedBuilder::ShortlistState::shortlistable) {
                // The feed is held weakly: a tap after it is gone does nothing.
                return HomeContentItem::shortlistState(std::make_shared<ShortlistableCardViewModel>(
                    ShortlistableCardViewModel::shortlistable([weak] {
                        if (auto self = weak.lock()) self->navigationSubject.send(FeedContainerViewModel::Navigation::shortlistEnabled());
                    })));
            }
            return HomeContentItem::shortlistState(std::make_shared<ShortlistableCardViewModel>(
                ShortlistableCardViewModel::notShortlistable(navigateAction(NavigationRouter::Action::profile()))));
        case Kind::shortlist: return HomeContentItem::shortlist(ShortlistCardViewModel(*item.shortlistValue()));
        case Kind::orlenna: return HomeContentItem::orlenna(std::make_shared<OrlennaCardViewModel>());
    }
    return HomeContentItem::bannerError(nullptr);
}

std::vector<HomeContentItem> HomeViewModel::makeLoadingPlaceholders() {
    // The shortlist-state card, whose tap does nothing here, above eight sample job cards, each
    // with a manager of its own. The sample card is not the student's state: it reports no display.
    std::vector<HomeContentItem> rows;
    auto sample = std::make_shared<ShortlistableCardViewModel>(ShortlistableCardViewModel::shortlistable([] {}));
    sample->isDisplayed = true;
    rows.push_back(HomeContentItem::shortlistState(std::move(sample)));
    for (int i = 0; i < 8; ++i) rows.push_back(HomeContentItem::job(JobAdCardViewModel::placeholder()));
    return rows;
}

}  // namespace kestrova
