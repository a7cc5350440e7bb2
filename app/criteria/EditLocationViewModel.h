#pragma once
// The screen that changes or deletes one saved location. Every change is saved at once; the
// locations step follows through the session.
#include <memory>
#include <optional>
#include <string>

#include "UserProfileService/SearchCriteria.h"
#include "app/criteria/PlaceSearchSheet.h"
#include "models/SharedModels/GooglePlaceLocation.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

namespace criteria {
// The location row: its label and the place's one-line text. (The job search's edit-location
// filter keeps a row of the same name.)
struct EditLocationItemViewModel {
    std::string title;
    std::string value;
    bool operator==(const EditLocationItemViewModel&) const = default;
};
}  // namespace criteria

class EditLocationViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<EditLocationViewModel> {
public:
    // Spelled as the platform spells it.
    enum class EditLocationError { setSearchCrtieriaError, searchLocationError };

    static std::shared_ptr<EditLocationViewModel> make(GooglePlaceLocation selectedLocation, SearchCriteria searchCriteria);

    reactive::Published<bool> isLoading;
    reactive::Published<std::shared_ptr<PlaceSearchSheet>> searchLocationViewModel;
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> errorBannerViewModel;
    reactive::Published<criteria::EditLocationItemViewModel> locationItemViewModel;
    std::string title;
    std::string deleteButtonTitle;
    reactive::PassthroughSubject<reactive::Unit> didFinishSubject;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didFinish;
    const GooglePlaceLocation selectedLocation;
    // The criteria when the screen was opened.
    const SearchCriteria searchCriteria;
    bool locationHasBeenUpdated = false;

    // The row's tap: the place search sheet, and the change of the place chosen there.
    void editLocation();
    // The delete button: the location leaves the criteria (every copy of it).
    void deleteLocation();
    // The sheet's own dismissal.
    void closeSearch() { searchLocationViewModel.set(nullptr); }
    // The container's reaction to the sheet going away: the screen closes once a place was taken over.
    void searchDidDismiss();

private:
    struct Token {};

public:
    EditLocationViewModel(Token, GooglePlaceLocation selectedLocation, SearchCriteria searchCriteria);

private:
    void takeOver(const GooglePlaceLocation& place);

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
