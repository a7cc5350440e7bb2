/*
 * Runs the search tab: it turns criteria changes into requests and the answers into the state that
 * SearchView draws. The factory make subscribes to the store, so an edit leads after a short pause
 * to startLoading and search; an answer ends in handle, a failure in handleFailure, and a
 * load-more row calls search again with its page token. The subscriptions and request callbacks
 * hold the model weakly, and search relies on weak_from_this, so the model must be owned by a
 * shared_ptr, which make ensures.
 */
#include "app/search/SearchViewModel.h"

#include <algorithm>

#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/search/SearchSupport.h"
#include "app/ui/ErrorBanner.h"
#include "monitoring/Monitoring.h"
#include "platform/logging/Labelled.h"
#include "services/Services/Services.h"

namespace kestrova {

// The row identity used by the views and by the duplicate check in handle. Two fixed words are
// enough for the other kinds because a list has at most one row of each, and they cannot equal a
// UUID's text.
std::string SearchViewModel::ContentItem::id() const {
    switch (kind) {
        case Kind::resultCount:
            return "resultCount";
        case Kind::jobAd:
            return card->id().uuidString();
        case Kind::loadMore:
            break;
    }
    return "loadMore";
}

bool operator==(const SearchViewModel::ContentItem& a, const SearchViewModel::ContentItem& b) {
    using Kind = SearchViewModel::ContentItem::Kind;
    if (a.kind != b.kind) return false;
    if (a.kind == Kind::resultCount) return a.count->id == b.count->id;
    if (a.kind == Kind::jobAd) return a.card->id() == b.card->id();
    // Load-more rows are unequal even to themselves, so two lists that hold one do not compare
    // equal.
    return false;
}

// Built on first use and never released: the sample cards outlive every screen that shows them.
const std::vector<SearchViewModel::ContentItem>& SearchViewModel::placeholderList() {
    static const auto* list = [] {
        auto* items = new std::vector<ContentItem>();
        // A store of its own keeps the samples apart from the tab's criteria; its text is empty,
        // so the sample row shows a disabled sort button. With the five cards below, the list has
        // six rows.
        auto sample = std::make_shared<SearchFiltersStore>(foundation::UUID::random(), std::vector<std::string>{});
        items->push_back(ContentItem::resultCount(std::make_shared<SearchResultCountViewModel>(sample, 12)));
        for (int i = 0; i < 5; ++i) items->push_back(ContentItem::jobAd(JobAdCardViewModel::placeholder()));
        return items;
    }();
    return *list;
}

SearchViewModel::SearchViewModel(Token, std::shared_ptr<JobAdSaveManager> manager) : jobadSaveManager(std::move(manager)) {
    foundation::UUID schoolId;  // the nil UUID
    std::vector<std::string> schoolIds;
    if (const auto profile = signedInProfile()) {
        schoolId = profile->school.uuid;
        schoolIds.push_back(profile->school.id);
        // A school s with career centre c gives {s, c}, one without gives {s}; with no profile the
        // list stays empty and the UUID nil.
        if (profile->school.mainCareerCenter) schoolIds.push_back(profile->school.mainCareerCenter->id);
    } else {
        const auto& monitoring = AppEnvironment::current().monitoring;
        logging::labelled(monitoring->logger, "SearchViewModel").error("fail to retreive user schoolId");
    }
    store = std::make_shared<SearchFiltersStore>(schoolId, std::move(schoolIds));
    // Built after the store, because its constructor reads and subscribes to it.
    searchBarFilter = std::make_shared<SearchBarFilterViewModel>(store);
    presentJobDetails = presentDetailsSubject.eraseToAnyPublisher().map([](const JobAdModel& jobAd) {
        return JobDetailsData{jobAd, JobDetailsDisplayContext::search};
    });
}

std::shared_ptr<SearchViewModel> SearchViewModel::make(std::shared_ptr<JobAdSaveManager> jobadSaveManager) {
    auto model = std::make_shared<SearchViewModel>(Token{}, std::move(jobadSaveManager));
    std::weak_ptr<SearchViewModel> weak = model;
    const auto& env = AppEnvironment::current();
    // Debouncing folds a burst of edits into one search: letters typed less than 0.3 apart wait
    // for the last of them.
    model->store->searchCriterias.publisher()
        .debounce(0.3, env.scheduler)
        .removeDuplicates()
        .map(&SearchViewModel::searched)
        .sink([weak](const SearchCriterias& criterias) {
            auto self = weak.lock();
            if (!self) return;
            self->startLoading();
            self->search(criterias, std::nullopt);
        })
        .store(model->cancellables);
    // The school the searches carry follows the profile, as the filters list's own section does.
    signedInProfiles()
        .sink([weak](const UserProfile& profile) {
            auto self = weak.lock();
            if (!self) return;
            const auto& school = profile.school;
            std::vector<std::string> ids{school.id};
            if (school.mainCareerCenter) ids.push_back(school.mainCareerCenter->id);
            // Copied before ids is moved from in the call below.
            auto partners = profile.inCareerCenter ? ids : std::vector<std::string>{};
            self->store->followSchool(school.uuid, std::move(ids), std::move(partners));
        })
        .store(model->cancellables);
    // Made once and kept in filtersModel; filtersListViewModel points to it just while the sheet
    // is open, so reopening finds the same filters model.
    model->filtersModel = FiltersListViewModel::make(model->store);
    model->filtersModel->fetchFilterSubject.send(reactive::Unit{});
    model->searchBarFilter->presentFilters
        .sink([weak](reactive::Unit) {
            if (auto self = weak.lock()) self->filtersListViewModel.set(self->filtersModel);
        })
        .store(model->cancellables);
    return model;
}

void SearchViewModel::filtersDidClose() {
    filtersListViewModel.set(nullptr);
    // The filter screen it held goes with its own pushes (the place search over the location filter).
    if (filtersModel) filtersModel->setFilterPushed(false);
}

void SearchViewModel::startLoading() {
    // Avoids publishing the same placeholders again when edits follow each other during loading.
    if (state->kind == State::Kind::loading) return;
    state.set(State::loading(placeholderList()));
}

SearchCriterias SearchViewModel::searched(SearchCriterias criterias) {
    // Ordering by date means nothing without a text: the server sorts by relevance.
    if (criterias.searchText.empty()) criterias.sort = SearchSort::default_;
    return criterias;
}

void SearchViewModel::retry() {
    startLoading();
    // The very search that failed: the store's criteria as they stand could differ from it (the
    // sort corrected away without a text), and a request the pipeline never sends would come back.
    if (failedSearch_) {
        // Copied out, since search takes references and a new failure assigns failedSearch_ again.
        const auto [criteria, pageToken] = *failedSearch_;
        search(criteria, pageToken);
    } else {
        search(searched(store->searchCriterias.get()), std::nullopt);
    }
}

void SearchViewModel::search(const SearchCriterias& criteria, const std::optional<std::string>& pageToken) {
    const auto& env = AppEnvironment::current();
    std::weak_ptr<SearchViewModel> weak = weak_from_this();
    const bool nextPage = pageToken.has_value();
    // One search is held at a time: the assignment lets go of the previous subscription, so an
    // older answer does not overwrite a newer one.
    searchCancellable = env.services->jobs.searchJobAds(criteria, pageToken)
                            .receiveOn(env.scheduler)
                            .sink(
                                [weak, criteria, pageToken](const reactive::Completion<JobServiceError>& completion) {
                                    auto self = weak.lock();
                                    if (!self || !completion.isFailure()) return;
                                    // Stored before the error state is published, as the retry
                                    // offered there reads it.
                                    self->failedSearch_ = std::pair(criteria, pageToken);
                                    self->handleFailure();
                                },
                                [weak, criteria, nextPage](const SearchJobAds& page) {
                                    if (auto self = weak.lock()) self->handle(criteria, page, nextPage);
                                });
}

void SearchViewModel::handleFailure() {
    auto banner = technicalErrorBanner();
    // A new search goes through startLoading first, so content at this point means a failed later
    // page: the rows stay and a banner is added. Otherwise the error takes the place of the list.
    if (state->kind == State::Kind::content) {
        alertBanner.set(std::move(banner));
    } else {
        state.set(State::error(std::move(banner)));
    }
}

void SearchViewModel::handle(const SearchCriterias& criteria, const SearchJobAds& page, bool nextPage) {
    alertBanner.set(std::nullopt);
    std::vector<ContentItem> items;
    if (!nextPage) {
        // Only an empty first page is a search without results; an empty later page leaves the
        // rows in place.
        if (page.jobAds.empty()) {
            state.set(State::emptyResult(SearchNoResultViewModel()));
            return;
        }
        items.push_back(ContentItem::resultCount(std::make_shared<SearchResultCountViewModel>(store, page.totalSize)));
    } else {
        if (state->kind == State::Kind::content) items = state->items;
        // Drops the load-more row that asked for this page; a new one is added below if there is a
        // further token.
        if (!items.empty()) items.pop_back();
    }
    for (const auto& jobAd : page.jobAds) {
        const auto id = jobAd.id.uuidString();
        // Pages may overlap: with A and B shown, a page of B and C adds C alone.
        if (std::any_of(items.begin(), items.end(), [&](const ContentItem& item) { return item.id() == id; })) continue;
        items.push_back(ContentItem::jobAd(
            JobAdCardViewModel::make(jobAd, presentDetailsSubject, jobadSaveManager, JobAdCardViewModel::DisplayContext::search())));
    }
    // An empty token counts as none and ends the paging.
    if (page.nextPageToken && !page.nextPageToken->empty()) {
        std::weak_ptr<SearchViewModel> weak = weak_from_this();
        // A page token belongs to the query that produced it: the next page is asked with the
        // criteria of the first page, not with the store's of the moment (a sort changed meanwhile
        // would bring back rows already shown and skip the real next page).
        items.push_back(ContentItem::loadMoreRow({[weak, criteria, token = *page.nextPageToken] {
            if (auto self = weak.lock()) self->search(criteria, token);
        }}));
    }
    state.set(State::content(std::move(items)));
}

}  // namespace kestrova
