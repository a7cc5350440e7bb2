// The conversion of the feed builder's rows into display rows with their card models, and the
// actions those cards call back: profile, resume, settings, next page, push permission and the
// shortlist-enabled flow.
#include <memory>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/feed/HomeViewModel.h"
#include "app/feed/ReminderCardViewModel.h"
#include "app/feed/SubscribeToJobAlertCardViewModel.h"
#include "app/shell/AppEnvironment.h"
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
        // Offers, job ads, the tutorial, the shortlist state and the online test keep their
        // place in the list but draw nothing until the display row has cases for their cards.
        default: return HomeContentItem::bannerError(nullptr);
    }
}

std::vector<HomeContentItem> HomeViewModel::makeLoadingPlaceholders() {
    // The shortlist state and eight job cards, once the display row has cases for them.
    return std::vector<HomeContentItem>(9, HomeContentItem::bannerError(nullptr));
}

}  // namespace kestrova
