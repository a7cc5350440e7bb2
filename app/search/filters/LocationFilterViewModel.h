#pragma once
// The location filter: the chosen places with the counts of the latest search, places added
// through the place search, changed or removed through the edit screen, and Confirm that writes
// the working list into the criteria.
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/search/SearchFiltersStore.h"
#include "app/search/filters/EditLocationFilterItemViewModel.h"
#include "app/search/filters/SearchLocationViewModel.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/Cancellable.h"

namespace kestrova {

// One chosen place, numbered from 1; also the row of the profile's locations step.
struct LocationItemViewModel {
    std::string id;
    std::string title;
    std::string value;
    GooglePlaceLocation location;

    // The place at the 0-based `index`, with its count among `facets` (0 when absent).
    LocationItemViewModel(const GooglePlaceLocation& location, std::size_t index, const std::map<std::string, std::int64_t>& facets);
    bool operator==(const LocationItemViewModel&) const = default;
};

class LocationFilterViewModel : public reactive::ObservableObject,
                                public std::enable_shared_from_this<LocationFilterViewModel> {
public:
    // What the screen has pushed on top of itself: the place search (to add) or an edit screen.
    using RefreshLocation = std::variant<std::shared_ptr<SearchLocationViewModel>, std::shared_ptr<EditLocationFilterItemViewModel>>;

    LocationFilterViewModel(std::map<std::string, std::int64_t> locationsFacets, std::shared_ptr<SearchFiltersStore> store);

    reactive::Published<std::vector<LocationItemViewModel>> locationItemViewModels{*this};
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> errorBannerViewModel{*this, std::nullopt};
    reactive::Published<std::vector<GooglePlaceLocation>> tmpSelectedLocations{*this};
    reactive::Published<std::optional<RefreshLocation>> refreshLocation{*this, std::nullopt};
    const std::string title;
    const std::string confirmButtonTitle;
    const std::string addLocationButtonTitle;
    const std::string searchLocationPlaceholder;
    std::shared_ptr<SearchFiltersStore> store;
    const std::map<std::string, std::int64_t> locationsFacets;

    void addNewLocation();
    // Appends the place unless an equal one (letter case and place id aside) is listed.
    void appendLocation(const GooglePlaceLocation& location);
    void editLocation(const LocationItemViewModel& item);
    void handleEditResult(const EditLocationFilterItemViewModel::Result& result);
    // The same places as the criteria, order aside.
    bool isSelectionUnchanged() const;
    bool isRefreshLocationActive() const { return refreshLocation->has_value(); }
    // Writing false closes what was pushed; writing true does nothing.
    void setRefreshLocationActive(bool active) {
        if (!active) refreshLocation.set(std::nullopt);
    }
    void confirm();

private:
    void removeEqual(const GooglePlaceLocation& location);

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellabels;
};

}  // namespace kestrova
