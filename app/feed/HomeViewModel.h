#pragma once
// The model of the home feed: pages of job ads and shortlist offers from the job service, mixed
// with prompt cards by the feed builder, published to the screen as loading placeholders, an
// error, or the rows. It applies every difference of the builder to its own rows (only inserted
// rows get new card models), takes a job ad out of the feed on every successful save, unsave or
// dismiss of the shared save manager, and handles pull to refresh and infinite scroll. While the
// screen is hidden only the latest state is kept, and shown when the screen comes back.
// Main thread only. Create it with std::make_shared: the card actions hold it weakly.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "JobService/JobAdModel.h"
#include "app/feed/FeedBuilder.h"
#include "app/feed/FeedContainerViewModel.h"
#include "app/feed/HomeContentItem.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/ui/LoadingState.h"
#include "app/ui/SnackbarView.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class HomeViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<HomeViewModel> {
public:
    // loading (placeholder rows), error (the banner), content (the rows).
    using ContentState = LoadingState<std::vector<HomeContentItem>>;

    HomeViewModel(std::shared_ptr<JobAdSaveManager> jobadSaveManager,
                  reactive::PassthroughSubject<FeedContainerViewModel::Navigation> navigationSubject);
    ~HomeViewModel() override;

    // Bound two-way by the screen's pull to refresh; every assignment runs the refresh rule.
    reactive::Published<bool> isRefreshing{*this, false};
    reactive::Published<ContentState> contentState;
    // Set when a save or dismiss asked from this feed was refused: the screen shows it for 4 seconds.
    reactive::Published<std::optional<SnackbarViewModel>> snackbarViewModel{*this, std::nullopt};

    // The screen came on screen: later states show at once, and the latest pending one now; a
    // profile read-back that failed, and the result of an online test closed before it was
    // recorded, are read again.
    void didAppear();
    // The screen left: states wait in nextContentState.
    void didDisappear();
    // Placeholders, empty rows, builder reset, first page.
    void reloadFeed();
    // The tutorial row has played its swipe hint: it turns back into the same ad's ordinary row.
    void swipeHintDidPlay();

    static lumaform::AlertBannerViewModel errorBanner();

    // For tests only.
    const std::vector<HomeContentItem>& contentForTesting() const { return content; }
    const std::shared_ptr<FeedBuilder>& feedBuilderForTesting() const { return feedBuilder; }
    bool isVisibleForTesting() const { return isVisisble; }
    const std::optional<ContentState>& nextContentStateForTesting() const { return nextContentState; }
    void loadPageForTesting(const std::optional<std::string>& pageToken) { loadPage(pageToken); }
    HomeContentItem makeContentItemForTesting(const FeedBuilder::Item& item) { return makeContentItem(item); }
    void requestNotificationAuthorizationForTesting() { requestNotificationAuthorization(); }
    void openJobDetailsForTesting(const JobAdModel& jobAd) { jobDetailsSubject.send(jobAd); }
    void navigateForTesting(const FeedContainerViewModel::Navigation& navigation) { navigationSubject.send(navigation); }

private:
    // The rows in display order; they reach the screen only inside contentState.
    std::vector<HomeContentItem> content;
    std::shared_ptr<JobAdSaveManager> jobadSaveManager;
    // Each job ad sent here opens its details.
    reactive::PassthroughSubject<JobAdModel> jobDetailsSubject;
    std::shared_ptr<FeedBuilder> feedBuilder;
    reactive::PassthroughSubject<FeedContainerViewModel::Navigation> navigationSubject;
    // The page request in flight: replacing it cancels the previous one.
    reactive::AnyCancellable requestCancellable;
    // Written by the screen only.
    bool isVisisble = false;
    // The latest state computed while the screen was hidden.
    std::optional<ContentState> nextContentState;

    // No token: the first page.
    void loadPage(const std::optional<std::string>& pageToken);
    // The conversion of one inserted builder row into a display row, with its card model.
    HomeContentItem makeContentItem(const FeedBuilder::Item& item);
    // Asks for push permission and records the answer (the enable-notifications card).
    void requestNotificationAuthorization();

    // One shortlist-state row and eight placeholder job cards, new each time.
    static std::vector<HomeContentItem> makeLoadingPlaceholders();

    void publish(ContentState state);
    // The state the screen shows once visible: a pending one, else the shown one.
    const ContentState& latestContentState() const;
    void apply(const FeedBuilder::Difference& difference);
    void refreshRule(bool isRefreshingValue);
    // A save-manager result: a success takes the ad out, a failure puts an ad this feed took out
    // back where it was, and tells the student when the action was asked here.
    void handle(const JobAdSaveManager::ActionResult& result);

    std::unordered_map<foundation::UUID, std::size_t> removedAt_;  // ads taken out, by their former place
    // Ads saved, unsaved or dismissed in this feed's life whose action has not failed: left out of
    // every page loaded after.
    std::unordered_set<foundation::UUID> actedOn_;
    void subscribe();

    // The signed-in profiles, each differing from the previous, replayed to new subscribers.
    std::optional<reactive::AnyPublisher<UserProfile, reactive::Never>> profileStream_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
