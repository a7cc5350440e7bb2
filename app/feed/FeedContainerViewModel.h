#pragma once
// The root of the jobs tab: the locked wall or the home feed, chosen from the signed-in profile;
// the push-notification pre-prompt; and the tab's navigation requests, job ads arriving as links
// included. The tab container of the shell creates one per signed-in main flow and owns it.
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/core/JobDetailsData.h"
#include "app/feed/FeedWallViewModel.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class HomeViewModel;
class JobAdSaveManager;
class NotificationAuthorizationViewModel;
class ProfilesNavigationButtonViewModel;

class FeedContainerViewModel : public reactive::ObservableObject {
public:
    // A navigation request of the jobs tab.
    struct Navigation {
        struct JobDetail {
            JobDetailsData data;
            bool operator==(const JobDetail&) const = default;
        };
        struct ShortlistEnabled {
            bool operator==(const ShortlistEnabled&) const = default;
        };
        std::variant<JobDetail, ShortlistEnabled> value;

        static Navigation jobDetail(JobDetailsData data) { return {JobDetail{std::move(data)}}; }
        static Navigation shortlistEnabled() { return {ShortlistEnabled{}}; }
        const JobDetailsData* jobDetailData() const {
            const auto* detail = std::get_if<JobDetail>(&value);
            return detail ? &detail->data : nullptr;
        }
        bool operator==(const Navigation&) const = default;
    };

    // What the tab body shows.
    struct Screen {
        struct Wall {
            FeedWallViewModel viewModel;
        };
        struct Feed {
            std::shared_ptr<HomeViewModel> viewModel;
        };
        std::variant<Wall, Feed> value;
        const FeedWallViewModel* wall() const {
            const auto* wall = std::get_if<Wall>(&value);
            return wall ? &wall->viewModel : nullptr;
        }
        std::shared_ptr<HomeViewModel> feed() const {
            const auto* feed = std::get_if<Feed>(&value);
            return feed ? feed->viewModel : nullptr;
        }
    };

    // Hands the app's one save manager to every home feed it creates. Reads its other
    // collaborators from the environment. Create it with std::make_shared.
    explicit FeedContainerViewModel(std::shared_ptr<JobAdSaveManager> jobAdSaveManager);
    ~FeedContainerViewModel() override;

    // The view says when the tab's body comes on screen and when it leaves it (another tab, or a
    // screen pushed over the tabs). The pre-prompt is offered only while the feed is what she
    // sees: one due while it is not waits until she is back on it, and one up when a screen is
    // pushed under it goes with the feed and comes back with it.
    void feedAppeared();
    void feedDisappeared();
    // The sheet went, by any means: one she did not answer (a link took it down with what it
    // covered) is offered again once she is back on the feed.
    void promptClosed();

    // Empty until the first signed-in profile is known.
    reactive::Published<std::optional<Screen>> screen{*this, std::nullopt};
    // The pre-prompt's model: present while the sheet is shown.
    reactive::Published<std::shared_ptr<NotificationAuthorizationViewModel>> notificationSheet{*this, nullptr};
    // The header's profile button; its title is the header title. The tab bar listens to its
    // school-logo taps.
    std::shared_ptr<ProfilesNavigationButtonViewModel> navigationViewModel;
    // Every subscription sees the home feed's requests and, for itself, the job ads of links.
    reactive::AnyPublisher<Navigation, reactive::Never> navigation;

private:
    void offer(std::shared_ptr<NotificationAuthorizationViewModel> prompt);

    std::shared_ptr<JobAdSaveManager> jobAdSaveManager_;
    reactive::PassthroughSubject<Navigation> navigationSubject_;
    bool feedOnScreen_ = false;
    // A pre-prompt is due that she has not seen: it waits for the feed to be on screen.
    bool promptWaiting_ = false;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
