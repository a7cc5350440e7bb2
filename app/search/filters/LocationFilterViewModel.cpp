/*
 * Keeps a working copy of the chosen places, separate from the shared criteria until confirm()
 * writes it back. The places and their display rows are two parallel lists, and every later change
 * goes through appendLocation() or removeEqual() so that they keep the same order. Adding or
 * editing publishes a child model in refreshLocation, listens for its outcome, applies it and
 * clears refreshLocation again to close the screen.
 */
#include "app/search/filters/LocationFilterViewModel.h"

#include <algorithm>
#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/Localized.h"
#include "app/search/SearchSupport.h"
#include "app/search/filters/FilterScreenParts.h"
#include "app/ui/ErrorBanner.h"
#include "app/ui/LocationListText.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

// The index counts from zero and the title from one, so index 0 is shown as 1. A place whose
// stringValue() has no entry in the facets gets a count of 0.
LocationItemViewModel::LocationItemViewModel(const GooglePlaceLocation& place, std::size_t index,
                                             const std::map<std::string, std::int64_t>& facets)
    : id(place.locationGooglePlaceId),
      title(localized("locations_view_item_title", std::nullopt, {{"index", std::to_string(index + 1)}})),
      location(place) {
    const auto count = facets.find(place.stringValue());
    value =
        search_detail::countedText(LocationListText::computeLocation(place), count == facets.end() ? 0 : count->second);
}

LocationFilterViewModel::LocationFilterViewModel(std::map<std::string, std::int64_t> facets, std::shared_ptr<SearchFiltersStore> givenStore)
    : title(localized("search_filter_location_view_title")),
      confirmButtonTitle(localized("confirm_button_title")),
      addLocationButtonTitle(localized("add_new_location_button_title")),
      searchLocationPlaceholder(localized("search_filter_add_location_placeholder")),
      store(std::move(givenStore)),
      locationsFacets(std::move(facets)) {
    // One copy of the stored places seeds both lists, so row i describes place i from the start.
    const auto locations = store->searchCriterias->locations;
    std::vector<LocationItemViewModel> rows;
    for (std::size_t i = 0; i < locations.size(); ++i) rows.emplace_back(locations[i], i, locationsFacets);
    locationItemViewModels.set(std::move(rows));
    tmpSelectedLocations.set(locations);
}

void LocationFilterViewModel::addNewLocation() {
    // Clears the banner of an earlier failed search before a new one opens.
    errorBannerViewModel.set(std::nullopt);
    auto search = SearchLocationViewModel::make();
    refreshLocation.set(RefreshLocation(search));
    std::weak_ptr<LocationFilterViewModel> weak = weak_from_this();
    // The subscription is stored in this model, so its closures hold the model weakly to avoid a
    // cycle.
    search->didChooseLocation
        .sink(
            [weak](const reactive::Completion<NewGooglePlaceServiceError>& completion) {
                auto self = weak.lock();
                if (!self) return;
                // Either kind of completion closes the search; a failure leaves the error banner
                // behind, a normal finish leaves none.
                self->errorBannerViewModel.set(completion.isFailure() ? std::optional(technicalErrorBanner()) : std::nullopt);
                self->refreshLocation.set(std::nullopt);
            },
            [weak](const GooglePlaceLocation& chosen) {
                auto self = weak.lock();
                if (!self) return;
                self->appendLocation(chosen);
                self->refreshLocation.set(std::nullopt);
            })
        .store(cancellabels);
}

void LocationFilterViewModel::appendLocation(const GooglePlaceLocation& location) {
    auto places = tmpSelectedLocations.get();
    // A place that is already chosen is ignored, so neither list gains a duplicate.
    if (std::find(places.begin(), places.end(), location) != places.end()) return;
    places.push_back(location);
    tmpSelectedLocations.set(std::move(places));
    auto rows = locationItemViewModels.get();
    // The row count before insertion is the new index: with two rows present, the third gets index
    // 2 and title number 3.
    rows.emplace_back(location, rows.size(), locationsFacets);
    locationItemViewModels.set(std::move(rows));
}

void LocationFilterViewModel::editLocation(const LocationItemViewModel& item) {
    auto edit = std::make_shared<EditLocationFilterItemViewModel>(item.location);
    refreshLocation.set(RefreshLocation(edit));
    std::weak_ptr<LocationFilterViewModel> weak = weak_from_this();
    edit->didFinish
        .sink([weak](const EditLocationFilterItemViewModel::Result& result) {
            if (auto self = weak.lock()) self->handleEditResult(result);
        })
        .store(cancellabels);
}

// Drops the place from both lists, then renumbers the remaining titles: after the second of three
// rows goes, the former third is titled 2.
void LocationFilterViewModel::removeEqual(const GooglePlaceLocation& location) {
    auto places = tmpSelectedLocations.get();
    std::erase(places, location);
    tmpSelectedLocations.set(std::move(places));
    auto rows = locationItemViewModels.get();
    std::erase_if(rows, [&](const LocationItemViewModel& row) { return row.location == location; });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].title = localized("locations_view_item_title", std::nullopt, {{"index", std::to_string(i + 1)}});
    locationItemViewModels.set(std::move(rows));
}

void LocationFilterViewModel::handleEditResult(const EditLocationFilterItemViewModel::Result& result) {
    using Result = EditLocationFilterItemViewModel::Result;
    if (const auto* update = std::get_if<Result::Update>(&result.value)) {
        // An edit that changes nothing keeps the row where it is. A changed place moves to the
        // end: replacing B with D in A, B, C gives A, C, D. Replacing B with C gives A, C, since
        // the append skips a place already there.
        if (!(update->oldLocation == update->newLocation)) {
            removeEqual(update->oldLocation);
            appendLocation(update->newLocation);
        }
    } else {
        removeEqual(std::get<Result::Delete>(result.value).location);
    }
    refreshLocation.set(std::nullopt);
}

// Compares regardless of order by sorting copies of both lists by place id, so B, A against a
// stored A, B counts as unchanged. The size check must come first, because this form of std::equal
// does not check the length of the second range.
bool LocationFilterViewModel::isSelectionUnchanged() const {
    auto chosen = tmpSelectedLocations.get();
    auto stored = store->searchCriterias->locations;
    if (chosen.size() != stored.size()) return false;
    auto byId = [](const GooglePlaceLocation& a, const GooglePlaceLocation& b) { return a.locationGooglePlaceId < b.locationGooglePlaceId; };
    std::sort(chosen.begin(), chosen.end(), byId);
    std::sort(stored.begin(), stored.end(), byId);
    return std::equal(chosen.begin(), chosen.end(), stored.begin());
}

void LocationFilterViewModel::confirm() {
    // A copy, so the move into the criteria empties only this local and the working selection
    // still matches the rows afterwards.
    auto chosen = tmpSelectedLocations.get();
    store->update([&](SearchCriterias& criterias) { criterias.locations = std::move(chosen); });
}

}  // namespace kestrova
