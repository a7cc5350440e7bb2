#pragma once
// The search tab's model: the tab's criteria store, a debounced first-page search at every change
// of the criteria, the next pages, and one state for the result area (placeholders, an error, the
// results, or nothing found). It builds the search bar's model and the filters list's, and turns
// a card's tap into job details.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "JobService/JobAdModel.h"
#include "JobService/SearchJobAds.h"
#include "app/core/JobDetailsData.h"
#include "app/jobs/JobAdCardViewModel.h"
#include "app/jobs/JobListRows.h"
#include "app/search/SearchBarFilterViewModel.h"
#include "app/search/SearchFiltersStore.h"
#include "app/search/SearchNoResultView.h"
#include "app/search/SearchResultCountViewModel.h"
#include "app/search/filters/FiltersListViewModel.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/Cancellable.h"
#include "platform/views/Environment.h"

namespace kestrova {

class JobAdSaveManager;
class JobServiceError;

class SearchViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<SearchViewModel> {
public:
    struct ContentItem {
        enum class Kind { resultCount, jobAd, loadMore };
        Kind kind = Kind::resultCount;
        std::shared_ptr<SearchResultCountViewModel> count;
        std::shared_ptr<JobAdCardViewModel> card;
        LoadingMoreViewModel loadMore;

        static ContentItem resultCount(std::shared_ptr<SearchResultCountViewModel> model) { return {Kind::resultCount, std::move(model), nullptr, {}}; }
        static ContentItem jobAd(std::shared_ptr<JobAdCardViewModel> model) { return {Kind::jobAd, nullptr, std::move(model), {}}; }
        static ContentItem loadMoreRow(LoadingMoreViewModel model) { return {Kind::loadMore, nullptr, nullptr, std::move(model)}; }
        // "resultCount", the job ad's id, "loadMore".
        std::string id() const;
        // Count rows by their sentence, job rows by their job ad; nothing else is equal.
        friend bool operator==(const ContentItem& a, const ContentItem& b);
    };

    struct State {
        enum class Kind { loading, error, content, emptyResult };
        Kind kind = Kind::loading;
        std::vector<ContentItem> items;                        // loading and content
        std::optional<lumaform::AlertBannerViewModel> banner;  // error
        std::optional<SearchNoResultViewModel> noResult;       // emptyResult
        static State loading(std::vector<ContentItem> items) { return {Kind::loading, std::move(items), std::nullopt, std::nullopt}; }
        static State error(lumaform::AlertBannerViewModel banner) { return {Kind::error, {}, std::move(banner), std::nullopt}; }
        static State content(std::vector<ContentItem> items) { return {Kind::content, std::move(items), std::nullopt, std::nullopt}; }
        static State emptyResult(SearchNoResultViewModel value) { return {Kind::emptyResult, {}, std::nullopt, std::move(value)}; }
        friend bool operator==(const State&, const State&) = default;
    };

    // The count row of 12 results and five sample cards, built once and shared.
    static const std::vector<ContentItem>& placeholderList();

    // Builds the model, its store (with the signed-in student's schools) and its pipelines; the
    // first search runs 300 ms later, and the filter catalogue is asked for at once.
    static std::shared_ptr<SearchViewModel> make(std::shared_ptr<JobAdSaveManager> jobadSaveManager);

    reactive::Published<State> state{*this, State::loading(placeholderList())};
    reactive::Published<std::shared_ptr<FiltersListViewModel>> filtersListViewModel{*this, nullptr};
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> alertBanner{*this, std::nullopt};
    std::shared_ptr<SearchFiltersStore> store;
    JobAdCardViewModel::DetailsSubject presentDetailsSubject;
    reactive::AnyPublisher<JobDetailsData, reactive::Never> presentJobDetails;
    std::shared_ptr<SearchBarFilterViewModel> searchBarFilter;
    std::shared_ptr<JobAdSaveManager> jobadSaveManager;
    reactive::AnyCancellable searchCancellable;
    // The one filters model of the tab, shown at every tap of the filter button.
    std::shared_ptr<FiltersListViewModel> filtersModel;

    // The filters sheet went down, however it went: shown again, it starts from its list, not
    // on the filter screen it was left on.
    void filtersDidClose();
    void startLoading();
    // One search; no token asks for the first page. Cancels the search in flight.
    void search(const SearchCriterias& criteria, const std::optional<std::string>& pageToken);
    // The search screen's retry: the placeholders, then the search that failed last, exactly as
    // it was sent.
    void retry();
    // The criteria as a first page searches them: without a text, the sort is the default one.
    static SearchCriterias searched(SearchCriterias criterias);

private:
    struct Token {};

public:
    SearchViewModel(Token, std::shared_ptr<JobAdSaveManager> jobadSaveManager);

private:
    void handle(const SearchCriterias& criteria, const SearchJobAds& page, bool nextPage);
    void handleFailure();

    // The criteria and page token of the last search that failed.
    std::optional<std::pair<SearchCriterias, std::optional<std::string>>> failedSearch_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
