/*
 * Feeds the search bar: fixed localized texts plus a badge that follows the shared criteria. The
 * badge is computed once at construction and again for the changes the store publishes, while
 * requests to open the filters travel the other way through presentFilters, which SearchViewModel
 * subscribes to.
 */
#include "app/search/SearchBarFilterViewModel.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/search/SearchSupport.h"
#include "app/ui/SearchBar.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

// presentFilters is built from presentFiltersSubject, so the subject must stay declared before it;
// the body reads the member store because givenStore has been moved from.
SearchBarFilterViewModel::SearchBarFilterViewModel(std::shared_ptr<SearchFiltersStore> givenStore)
    : title(localized("bottom_navigation_search_item_title")),
      placeholder(localized("search_main_placeholder")),
      cancelButtonTitle(localized("button_cancel_title")),
      store(std::move(givenStore)),
      presentFilters(presentFiltersSubject.eraseToAnyPublisher()) {
    selectedFilters.set(badgeText(store->searchCriterias->selectedFiltersNumber()));
    store->searchCriterias.publisher()
        .map([](const SearchCriterias& criterias) { return badgeText(criterias.selectedFiltersNumber()); })
        .assign(selectedFilters);
}

std::optional<std::string> SearchBarFilterViewModel::badgeText(int selectedFiltersNumber) {
    if (selectedFiltersNumber == 0) return std::nullopt;
    return std::to_string(selectedFiltersNumber);
}

}  // namespace kestrova
