/*
 * Joins what the tab screens, the router and the session publish into the streams the container
 * follows: navigation for screens to present, navigateToIndex for tab switches and
 * savedJobsBadgeState for the badge. The constructor creates the feed, saved-jobs and events
 * models and merges their school and job requests into tabRequests before deriving navigation from
 * it. The search model is made later, so its job details pass through a relay that is merged from
 * the start. The controller feeds currentIndexSubject, which decides whether a save lights the
 * badge and when it goes out.
 */
#include "app/shell/HomeViewContainerViewModel.h"

#include "NavigationRouter/NavigationRouter.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/events/EventsViewModel.h"
#include "app/feed/FeedContainerViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/jobs/ProfilesNavigationButton.h"
#include "app/myjobs/MyJobsContainerViewModel.h"
#include "app/search/SearchViewModel.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/Localization/Localization.h"
#include "platform/reactive/Empty.h"
#include "platform/reactive/Just.h"

namespace kestrova {

namespace {

using TabIndex = HomeViewContainerViewModel::TabIndex;
using BadgeState = HomeViewContainerViewModel::BadgeState;
using Navigation = HomeViewContainerViewModel::Navigation;
using reactive::Never;
using reactive::Unit;
using TabBarId = AccessibilityIdentifier::TabBarIdentifier;

HomeViewContainerViewModel::TabItem item(const char* titleKey, int image, int selectedImage, TabBarId id,
                                         TabIndex index) {
    return {localized(titleKey), lumaform::LumaformImage(image), lumaform::LumaformImage(selectedImage),
            AccessibilityIdentifier::tabBar(id).identifier(), index};
}

// The school of each signed-in profile that differs from the one before.
reactive::AnyPublisher<SchoolAutoComplete, Never> signedInSchool() {
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    // Sessions without a profile are dropped, so a logout sends nothing and combineLatest keeps
    // the previous school until another profile arrives.
    return sessionManager->publisher
        .compactMap([](const Session& session) { return session.state.profile(); })
        .removeDuplicates()
        .map([](const UserProfile& profile) { return profile.school; });
}

// Brings back a badge that was stored as visible; a missing or different entry gives an empty
// stream. Without the delay the value would reach showBadge during viewDidLoad, before the tab
// bar's buttons have their frames.
reactive::AnyPublisher<BadgeState, Never> rememberedBadge() {
    const auto& env = AppEnvironment::current();
    const auto stored = env.userDefaults->getString(KeyValueStorage::Key::savedJobTabbarBadgeisDisplayed);
    if (stored != std::optional<std::string>("visible")) return reactive::Empty<BadgeState>();
    return reactive::Just<BadgeState>(BadgeState::visible).delay(0.5, env.scheduler);
}

}  // namespace

std::optional<TabIndex> HomeViewContainerViewModel::tabIndex(int rawValue) {
    // Checked before the cast, which would accept any number. The bound must grow with a fifth
    // tab, or taps on it would be ignored.
    if (rawValue < 0 || rawValue > 3) return std::nullopt;
    return static_cast<TabIndex>(rawValue);
}

std::string HomeViewContainerViewModel::rawValue(BadgeState state) {
    // These texts are what gets stored, and rememberedBadge compares with the literal visible, so
    // the two must change together.
    return state == BadgeState::visible ? "visible" : "hidden";
}

// The tab screens' own requests are joined by the constructor as each tab's model is made.
HomeViewContainerViewModel::TabRequests HomeViewContainerViewModel::TabRequests::fromTabScreens() {
    // An empty stream adds nothing to a merge, so these are neutral starting points.
    return {reactive::Empty<Unit>(), reactive::Empty<JobDetailsData>(), reactive::Empty<Unit>()};
}

HomeViewContainerViewModel::HomeViewContainerViewModel(TabIndex tabIndex,
                                                       std::shared_ptr<JobAdSaveManager> jobAdSaveManager)
    : HomeViewContainerViewModel(tabIndex, std::move(jobAdSaveManager), TabRequests::fromTabScreens()) {}

HomeViewContainerViewModel::HomeViewContainerViewModel(TabIndex tabIndex,
                                                       std::shared_ptr<JobAdSaveManager> saveManager,
                                                       TabRequests tabRequests)
    : currentIndex(tabIndex), jobAdSaveManager(std::move(saveManager)) {
    // The jobs tab's requests are heard through one subscription (below): each subscription to
    // them fetches the job ad of every link on its own.
    using FeedNavigation = FeedContainerViewModel::Navigation;
    feedContainerViewModel = std::make_shared<FeedContainerViewModel>(jobAdSaveManager);
    // Each merge wraps the stream built so far in a new one. All merges must therefore come before
    // school and details are derived below, or a tab's requests would not be heard.
    tabRequests.enhancedSchoolTaps =
        tabRequests.enhancedSchoolTaps.merge(feedContainerViewModel->navigationViewModel->presentEnhancedSchool);
    myJobsContainerViewModel = std::make_shared<MyJobsContainerViewModel>(jobAdSaveManager);
    // searchJobDetails_ joins here although the search tab has no model yet; searchViewModel sends
    // into it once that model exists.
    tabRequests.jobDetails = tabRequests.jobDetails.merge(myJobsContainerViewModel->presentJobDetails,
                                                          searchJobDetails_.eraseToAnyPublisher());
    tabRequests.enhancedSchoolTaps =
        tabRequests.enhancedSchoolTaps.merge(myJobsContainerViewModel->navigationViewModel->presentEnhancedSchool);
    eventsViewModel = std::make_shared<EventsViewModel>();
    tabRequests.enhancedSchoolTaps =
        tabRequests.enhancedSchoolTaps.merge(eventsViewModel->navigationViewModel->presentEnhancedSchool);
    // The order must follow TabIndex, because the container uses the index as a position in the
    // tab bar.
    items = {
        item("bottom_navigation_jobs_item_title", 57, 56, TabBarId::home, TabIndex::home),
        item("bottom_navigation_saved_item_title", 54, 53, TabBarId::savedJobAds, TabIndex::savedJobs),
        item("bottom_navigation_search_item_title", 111, 110, TabBarId::search, TabIndex::search),
        item("bottom_navigation_events_item_title", 20, 19, TabBarId::events, TabIndex::events),
    };

    auto school = tabRequests.enhancedSchoolTaps.combineLatest(signedInSchool())
                      .compactMap([](const std::tuple<Unit, SchoolAutoComplete>& tapAndSchool) -> std::optional<Navigation> {
                          const auto& school = std::get<1>(tapAndSchool);
                          // A school without a logo yields no navigation, so the tap presents
                          // nothing.
                          if (!school.logoUrl) return std::nullopt;
                          return Navigation::enhancedByKestrova(*school.logoUrl, school.name);
                      });
    auto details = tabRequests.jobDetails.map([](const JobDetailsData& data) {
        return Navigation::jobDetail(data);
    });
    auto shortlist = tabRequests.shortlistEnabled.map([](Unit) { return Navigation::shortlistEnabled(); });
    auto feed = feedContainerViewModel->navigation.map([](const FeedNavigation& request) {
        // A request without job data counts as shortlist enabled, so a further kind of feed
        // request would need its own branch here.
        if (const auto* data = request.jobDetailData()) return Navigation::jobDetail(*data);
        return Navigation::shortlistEnabled();
    });
    navigation = reactive::AnyPublisher<Navigation, Never>::mergeMany({school, details, shortlist, feed});

    const auto& env = AppEnvironment::current();
    navigateToIndex = env.router->action()
        .compactMap([](const NavigationAction& action) -> std::optional<TabIndex> {
            switch (action.kind()) {
                case NavigationAction::Kind::feed:
                    return TabIndex::home;
                case NavigationAction::Kind::saved:
                    return TabIndex::savedJobs;
                case NavigationAction::Kind::search:
                    return TabIndex::search;
                case NavigationAction::Kind::events:
                    return TabIndex::events;
                default:
                    // Actions that belong to no tab are dropped and leave the current tab as it
                    // is.
                    return std::nullopt;
            }
        })
        .receiveOn(env.scheduler);

    // A save the server holds, made on a tab other than saved jobs, shows the badge: one refused,
    // or never answered, lights nothing. Only saves after the first tab change count, since the
    // subject has no value before it.
    const reactive::AnyPublisher<TabIndex, Never> tabs = currentIndexSubject;
    // The tab that counts is the one open when the answer arrives: a save made in search and
    // answered after saved jobs was opened lights nothing. Without a save manager this stream is
    // empty, and only the remembered badge can still show the dot.
    auto saves = jobAdSaveManager ? jobAdSaveManager->answered
                                        .filter([](const JobAdSaveManager::ActionResult& result) {
                                            return result.kind == JobAdSaveManager::ActionResult::Kind::success &&
                                                   result.action.kind() == JobAdSaveManager::Action::Kind::save;
                                        })
                                        .withLatestFrom(tabs)
                                        .filter([](TabIndex tab) { return tab != TabIndex::savedJobs; })
                                        .map([](TabIndex) { return BadgeState::visible; })
                                  : reactive::Empty<BadgeState>();
    // Opening the saved-jobs tab puts the badge out.
    auto opened = tabs.filter([](TabIndex tab) { return tab == TabIndex::savedJobs; }).map([](TabIndex) {
        return BadgeState::hidden;
    });
    reactive::EventHandlers<BadgeState, Never> store;
    // Remembered for the student of this flow only: a save's answer that lands after her logout
    // leaves nothing for the next one.
    store.receiveOutput = [madeIn = currentSession()](const BadgeState& state) {
        if (!isCurrentSession(madeIn)) return;
        const auto& defaults = AppEnvironment::current().userDefaults;
        defaults->setValue(foundation::PropertyList(rawValue(state)), KeyValueStorage::Key::savedJobTabbarBadgeisDisplayed);
    };
    // removeDuplicates comes before the store, so two saves in a row write visible once, and
    // showBadge does not repeat its animation for the second. A remembered badge passes through
    // the store too and writes back the same text.
    savedJobsBadgeState = saves.merge(opened, rememberedBadge()).removeDuplicates().handleEvents(std::move(store));
    // Skips the first session delivered, so only a logout after that point erases the stored
    // badge. The next student then starts without it.
    badgeForgottenAtLogout_ = env.sessionManager->publisher
                                  .dropFirst()
                                  .filter([](const Session& session) {
                                      return session.event == Session::Event::logout || session.event == Session::Event::forceLogout;
                                  })
                                  .sink([](const Session&) {
                                      const auto& defaults = AppEnvironment::current().userDefaults;
                                      // delete_ may be unset, so it is tested before the call.
                                      if (defaults->delete_) defaults->delete_(KeyValueStorage::Key::savedJobTabbarBadgeisDisplayed);
                                  });
}

const std::shared_ptr<SearchViewModel>& HomeViewContainerViewModel::searchViewModel() {
    if (!searchViewModel_) {
        searchViewModel_ = SearchViewModel::make(jobAdSaveManager);
        // The closure captures the relay instead of this, so it holds no pointer to the model.
        auto relay = searchJobDetails_;
        // The cancellable has to be kept: dropping it would end the subscription, and job details
        // opened from search would no longer reach navigation.
        searchJobDetailsCancellable_ = searchViewModel_->presentJobDetails.sink([relay](const JobDetailsData& data) { relay.send(data); });
    }
    return searchViewModel_;
}

}  // namespace kestrova
