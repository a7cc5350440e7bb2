/*
 * Turns a match count into a sentence split into coloured and plain runs, and derives the sort
 * menu from the store's criteria. The text, id and sortButtonEnabled are worked out at
 * construction, so a new result needs a new instance, whereas menuItems follows the store.
 */
#include "app/search/SearchResultCountViewModel.h"

#include "app/core/Localized.h"
#include "app/search/SearchSupport.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

SearchResultCountViewModel::SearchResultCountViewModel(std::shared_ptr<SearchFiltersStore> givenStore, std::int64_t count)
    : store(std::move(givenStore)) {
    const std::string digits = localizedCount(count);
    const std::string sentence =
        localized("search_main_job_match_count", count, {{"jobs_count", digits}});
    // Only the first occurrence of the digits is coloured, wherever it stands in the sentence.
    const auto at = sentence.find(digits);
    // A sentence without the digits is shown whole in one uncoloured run.
    if (at == std::string::npos) {
        text.runs.push_back({sentence, std::nullopt, std::nullopt, std::nullopt});
    } else {
        // For 12 in "12 jobs found" the position is 0, so no leading run is added: the runs are
        // "12" in colour and " jobs found".
        if (at > 0) text.runs.push_back({sentence.substr(0, at), std::nullopt, std::nullopt, std::nullopt});
        text.runs.push_back({digits, std::nullopt, lumaform::LumaformColor(0), std::nullopt});
        if (at + digits.size() < sentence.size())
            text.runs.push_back({sentence.substr(at + digits.size()), std::nullopt, std::nullopt, std::nullopt});
    }
    // Equality compares this id, so two models with the same sentence count as equal whatever
    // their sort.
    id = sentence;
    // Without a text SearchViewModel::searched puts the sort back to the default, so choosing an
    // order would have no effect.
    sortButtonEnabled = !store->searchCriterias->searchText.empty();
    const std::string relevance = localized("search_filter_sort_by_relevance_title");
    const std::string time = localized("search_filter_sort_by_time_title");
    store->searchCriterias.publisher()
        .map([relevance, time](const SearchCriterias& criterias) {
            return std::vector<SortMenuItemViewModel>{
                {relevance, SearchSort::default_, criterias.sort == SearchSort::default_},
                {time, SearchSort::mostRecent, criterias.sort == SearchSort::mostRecent}};
        })
        .assign(menuItems);
}

void SearchResultCountViewModel::choose(SearchSort sort) const {
    store->update([sort](SearchCriterias& criterias) { criterias.sort = sort; });
}

}  // namespace kestrova
