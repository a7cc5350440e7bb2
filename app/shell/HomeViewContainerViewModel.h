#pragma once
// The model behind the signed-in tab bar: the four tab items, the saved-jobs badge, the tab the
// navigation router asks for, and the tabs' navigation requests gathered for the main coordinator.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/core/JobDetailsData.h"
#include "platform/foundation/URL.h"
#include "platform/lumaform/Design.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class JobAdSaveManager;
class MyJobsContainerViewModel;
class FeedContainerViewModel;
class EventsViewModel;
class SearchViewModel;

class HomeViewContainerViewModel {
public:
    enum class TabIndex { home = 0, savedJobs = 1, search = 2, events = 3 };
    static std::optional<TabIndex> tabIndex(int rawValue);

    enum class BadgeState { visible, hidden };
    static std::string rawValue(BadgeState state);

    struct TabItem {
        std::string title;
        lumaform::LumaformImage image;
        lumaform::LumaformImage selectedImage;
        std::string accessibility;  // the tab-bar identifier string
        TabIndex index;
    };

    struct Navigation {
        struct JobDetail {
            JobDetailsData data;
            bool operator==(const JobDetail&) const = default;
        };
        struct EnhancedByKestrova {
            foundation::URL logoUrl;
            std::string schoolName;
            bool operator==(const EnhancedByKestrova&) const = default;
        };
        struct ShortlistEnabled {
            bool operator==(const ShortlistEnabled&) const = default;
        };
        std::variant<JobDetail, EnhancedByKestrova, ShortlistEnabled> value;

        static Navigation jobDetail(JobDetailsData data) { return {JobDetail{std::move(data)}}; }
        static Navigation enhancedByKestrova(foundation::URL logoUrl, std::string schoolName) {
            return {EnhancedByKestrova{std::move(logoUrl), std::move(schoolName)}};
        }
        static Navigation shortlistEnabled() { return {ShortlistEnabled{}}; }
        bool operator==(const Navigation&) const = default;
    };

    // What the tab screens ask for. Each tab's model publishes its part; a tab whose screen is not
    // part of the app yet publishes nothing (see `fromTabScreens`).
    struct TabRequests {
        // Taps on the school partnership button of the jobs and saved-jobs tabs.
        reactive::AnyPublisher<reactive::Unit, reactive::Never> enhancedSchoolTaps;
        // Job details asked for by the jobs, saved-jobs and search tabs.
        reactive::AnyPublisher<JobDetailsData, reactive::Never> jobDetails;
        // The jobs tab's request for the shortlist-enabled flow.
        reactive::AnyPublisher<reactive::Unit, reactive::Never> shortlistEnabled;

        static TabRequests fromTabScreens();
    };

    HomeViewContainerViewModel(TabIndex tabIndex, std::shared_ptr<JobAdSaveManager> jobAdSaveManager);
    HomeViewContainerViewModel(TabIndex tabIndex, std::shared_ptr<JobAdSaveManager> jobAdSaveManager,
                               TabRequests tabRequests);

    std::vector<TabItem> items;
    reactive::AnyPublisher<TabIndex, reactive::Never> navigateToIndex;
    reactive::AnyPublisher<BadgeState, reactive::Never> savedJobsBadgeState;
    // The partner data-sharing consent banner exists only before system 14.5; the interface
    // platform reports a later version (InterfaceVersion), so this model never has one.
    TabIndex currentIndex;
    reactive::PassthroughSubject<TabIndex> currentIndexSubject;
    reactive::AnyPublisher<Navigation, reactive::Never> navigation;

    std::shared_ptr<JobAdSaveManager> jobAdSaveManager;
    // The jobs tab; its header's school taps join the given tab requests, and its job details and
    // shortlist-enabled requests join `navigation` through one subscription.
    std::shared_ptr<FeedContainerViewModel> feedContainerViewModel;
    // The saved and applied jobs tab; its requests join the given tab requests.
    std::shared_ptr<MyJobsContainerViewModel> myJobsContainerViewModel;
    // The events tab; its header's school taps join the given tab requests, and its cards open
    // events through the router.
    std::shared_ptr<EventsViewModel> eventsViewModel;
    // The search tab's one model, made when the tab is first opened (its first search and its
    // filter catalogue start then); its job details join the given tab requests.
    const std::shared_ptr<SearchViewModel>& searchViewModel();

private:
    std::shared_ptr<SearchViewModel> searchViewModel_;
    reactive::PassthroughSubject<JobDetailsData, reactive::Never> searchJobDetails_;
    reactive::AnyCancellable searchJobDetailsCancellable_;
    // The badge is the signed-in student's: her logout forgets it, so the next student's tab bar
    // starts without it.
    reactive::AnyCancellable badgeForgottenAtLogout_;
};

}  // namespace kestrova
