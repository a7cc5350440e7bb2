#pragma once
// The locations step: the locations as her saves leave them, those on their way marked; a place
// found with the place search is added and saved at once; a tapped row opens its edit screen.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NavigationRouter/NavigationAction.h"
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

class LocationsViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<LocationsViewModel> {
public:
    // One location, numbered from 1.
    struct LocationItemViewModel {
        std::string id;
        std::string title;
        std::string value;
        GooglePlaceLocation location;
        std::string status;  // says the location is being saved while its save is on its way; else empty
        bool operator==(const LocationItemViewModel&) const = default;
    };

    enum class LocationsErrors { searchLocationError, setSearchCriteriaError };

    // Subscribes the rows to the session and its criteria saves; sends no request.
    static std::shared_ptr<LocationsViewModel> make(SearchCriteriaCompletionSource source);

    reactive::Published<std::vector<LocationItemViewModel>> locationItems;
    reactive::Published<std::shared_ptr<PlaceSearchSheet>> searchLocationViewModel;
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> errorAlertBanner;
    std::string title;
    std::string noLocationPlaceholder;
    std::string nextStepButtonTitle;
    std::string addLocationButtonTitle;
    reactive::PassthroughSubject<reactive::Unit> didFinishSubject;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didFinish;
    reactive::PassthroughSubject<GooglePlaceLocation> didSelectLocationSubject;
    reactive::AnyPublisher<GooglePlaceLocation, reactive::Never> didSelectLocation;
    SearchCriteriaCompletionSource source;

    // Opens the place search sheet and saves the place chosen there, unless it is already saved.
    void addLocation();
    void trackScreenViewed() const;
    // The sheet's own dismissal.
    void closeSearch() { searchLocationViewModel.set(nullptr); }

private:
    struct Token {};

public:
    LocationsViewModel(Token, SearchCriteriaCompletionSource source);

private:
    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
