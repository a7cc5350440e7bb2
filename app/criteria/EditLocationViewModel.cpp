#include "app/criteria/EditLocationViewModel.h"

#include <algorithm>

#include "app/core/Localized.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/ui/ErrorBanner.h"
#include "app/ui/LocationListText.h"

namespace kestrova {


namespace {

criteria::EditLocationItemViewModel rowOf(const GooglePlaceLocation& place) {
    return {localized("edit_location_item_title"), LocationListText::computeLocation(place)};
}

// The edited place goes; another one, unless already saved, comes last. Applied to the criteria as
// they stand when the save leaves, so that nothing saved since this screen opened is undone.
criteria_detail::SearchCriteriaChange replacing(GooglePlaceLocation removed, std::optional<GooglePlaceLocation> added) {
    return [removed = std::move(removed), added = std::move(added)](SearchCriteria& criteria) {
        auto& places = criteria.locations;
        std::erase(places, removed);
        if (added && std::find(places.begin(), places.end(), *added) == places.end()) places.push_back(*added);
    };
}

}  // namespace

EditLocationViewModel::EditLocationViewModel(Token, GooglePlaceLocation selected, SearchCriteria criteria)
    : isLoading(*this, false),
      searchLocationViewModel(*this, nullptr),
      errorBannerViewModel(*this, std::nullopt),
      locationItemViewModel(*this, rowOf(selected)),
      title(localized("edit_location_view_title")),
      deleteButtonTitle(localized("delete_location_button_title")),
      didFinish(didFinishSubject.eraseToAnyPublisher()),
      selectedLocation(std::move(selected)),
      searchCriteria(std::move(criteria)) {}

std::shared_ptr<EditLocationViewModel> EditLocationViewModel::make(GooglePlaceLocation selectedLocation, SearchCriteria searchCriteria) {
    return std::make_shared<EditLocationViewModel>(Token{}, std::move(selectedLocation), std::move(searchCriteria));
}

void EditLocationViewModel::takeOver(const GooglePlaceLocation& place) {
    searchLocationViewModel.set(nullptr);
    locationItemViewModel.set(rowOf(place));
    locationHasBeenUpdated = true;
}

void EditLocationViewModel::editLocation() {
    errorBannerViewModel.set(std::nullopt);
    auto sheet = makePlaceSearchSheet();
    if (!sheet) return;
    searchLocationViewModel.set(sheet);
    std::weak_ptr<EditLocationViewModel> weak = weak_from_this();
    std::weak_ptr<PlaceSearchSheet> weakSheet = sheet;
    // A refusal once the screen is gone is the registry's to tell (the save's telling).
    auto fail = [weak, weakSheet] {
        auto self = weak.lock();
        if (!self) return;
        self->errorBannerViewModel.set(technicalErrorBanner());
        if (self->searchLocationViewModel.get() == weakSheet.lock()) self->searchLocationViewModel.set(nullptr);
    };
    sheet->didChooseLocation
        .sink(
            [fail](const reactive::Completion<NewGooglePlaceServiceError>& completion) {
                if (completion.isFailure()) fail();  // searchLocationError
            },
            [weak, fail](const GooglePlaceLocation& chosen) {
                auto self = weak.lock();
                if (!self) return;
                // Places are compared by their parts, as everywhere: the same place found again,
                // whatever its identifier or letter case, is the saved one.
                if (chosen == self->selectedLocation) {
                    self->takeOver(chosen);
                    return;
                }
                // Another place: the edited one goes; a place not saved yet comes last, a place
                // already saved stays where it is (the screen then shows it as the change made).
                criteria_detail::saveSearchCriteria(
                    replacing(self->selectedLocation, chosen),
                    [weak, chosen](const UserProfile&) {
                        if (auto self = weak.lock()) self->takeOver(chosen);
                    },
                    [fail](bool failed) {  // setSearchCrtieriaError
                        if (failed) fail();
                    },
                    WritesOnTheirWay::Telling::byScreen("refused_search_criteria_message", "EditLocationViewModel", "Location",
                                                        weak));
            })
        .store(cancellables);
}

void EditLocationViewModel::deleteLocation() {
    if (isLoading.get()) return;  // one deletion at a time
    errorBannerViewModel.set(std::nullopt);
    isLoading.set(true);
    std::weak_ptr<EditLocationViewModel> weak = weak_from_this();
    criteria_detail::saveSearchCriteria(
        replacing(selectedLocation, std::nullopt),
        [weak](const UserProfile&) {
            if (auto self = weak.lock()) self->didFinishSubject.send(reactive::Unit{});
        },
        [weak](bool failed) {
            auto self = weak.lock();
            if (!self) return;
            if (failed) self->errorBannerViewModel.set(technicalErrorBanner());
            self->isLoading.set(false);
        },
        WritesOnTheirWay::Telling::byScreen("refused_search_criteria_message", "EditLocationViewModel", "Location deletion",
                                            weak));
}

void EditLocationViewModel::searchDidDismiss() {
    if (locationHasBeenUpdated) didFinishSubject.send(reactive::Unit{});
}

}  // namespace kestrova
