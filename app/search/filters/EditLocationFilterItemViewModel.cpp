/*
 * Turns the two actions on a chosen place into results sent through one subject. A deletion is
 * sent at once, while a change first opens a place search and is sent when that search delivers a
 * place. Both results carry the original place, so the receiver knows which entry they concern.
 */
#include "app/search/filters/EditLocationFilterItemViewModel.h"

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

// Members are initialised in declaration order, so the field text is computed from the location
// before the last member moves it away, and the subject exists before its publisher is taken.
EditLocationFilterItemViewModel::EditLocationFilterItemViewModel(GooglePlaceLocation location)
    : locationItemViewModel(*this, EditLocationItemViewModel{localized("edit_location_item_title"),
                                                             LocationListText::computeLocation(location)}),
      didFinish(didFinishSubject.eraseToAnyPublisher()),
      title(localized("search_filter_edit_location_view_title")),
      deleteButtonTitle(localized("delete_location_button_title")),
      selectedLocation(std::move(location)) {}

void EditLocationFilterItemViewModel::changeLocation() {
    errorBannerViewModel.set(std::nullopt);
    auto search = SearchLocationViewModel::make();
    searchLocationViewModel.set(search);
    std::weak_ptr<EditLocationFilterItemViewModel> weak = weak_from_this();
    cancellable = search->didChooseLocation.sink(
        [weak](const reactive::Completion<NewGooglePlaceServiceError>& completion) {
            auto self = weak.lock();
            if (!self) return;
            // A failure shows the banner, while a normal end clears it; both close the search.
            self->errorBannerViewModel.set(completion.isFailure() ? std::optional(technicalErrorBanner()) : std::nullopt);
            self->searchLocationViewModel.set(nullptr);
        },
        [weak](const GooglePlaceLocation& chosen) {
            auto self = weak.lock();
            if (!self) return;
            // The search closes before the result goes out, so whoever receives the update already
            // finds the search inactive.
            self->searchLocationViewModel.set(nullptr);
            self->didFinishSubject.send(Result{Result::Update{self->selectedLocation, chosen}});
        });
}

void EditLocationFilterItemViewModel::deleteLocation() {
    errorBannerViewModel.set(std::nullopt);
    didFinishSubject.send(Result{Result::Delete{selectedLocation}});
}

}  // namespace kestrova
