/*
 * Builds the rows of the locations step from the saved criteria and adds places picked in the
 * place search sheet. Saves and rows meet only through the criteria: a pick is written by
 * saveSearchCriteria, and the subscription made in `make` rebuilds the whole list from what the
 * criteria then hold. The open sheet and the error banner are published state, changed by the
 * callbacks of one search at a time.
 */
#include "app/criteria/LocationsViewModel.h"

#include <algorithm>

#include "Analytics/AnalyticsType.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/ui/ErrorBanner.h"
#include "app/ui/LocationListText.h"

namespace kestrova {


LocationsViewModel::LocationsViewModel(Token, SearchCriteriaCompletionSource givenSource)
    : locationItems(*this),
      searchLocationViewModel(*this, nullptr),
      errorAlertBanner(*this, std::nullopt),
      title(localized("locations_view_title")),
      noLocationPlaceholder(localized("location_search_placeholder")),
      nextStepButtonTitle(localized("next_step_button_title")),
      addLocationButtonTitle(localized("add_new_location_button_title")),
      didFinish(didFinishSubject.eraseToAnyPublisher()),
      didSelectLocation(didSelectLocationSubject.eraseToAnyPublisher()),
      source(givenSource) {}

// The model exists as a shared pointer before it subscribes, because the subscription needs a weak
// pointer to it. The model owns that subscription through `cancellables`, so a strong capture
// would keep it alive in a cycle.
std::shared_ptr<LocationsViewModel> LocationsViewModel::make(SearchCriteriaCompletionSource source) {
    auto model = std::make_shared<LocationsViewModel>(Token{}, source);
    std::weak_ptr<LocationsViewModel> weak = model;
    criteria_detail::searchCriteriaAsSaved()
        .sink([weak](const criteria_detail::ListAsSaved<SearchCriteria>& criteria) {
            auto self = weak.lock();
            if (!self) return;
            std::vector<LocationItemViewModel> rows;
            const auto& locations = criteria.latest.locations;
            const auto& answered = criteria.answered.locations;
            for (std::size_t i = 0; i < locations.size(); ++i) {
                // A location in the latest list but not in the answered one is still being saved.
                // With Paris answered and Paris, Lyon latest, row 1 has an empty status and row 2
                // is marked. Matching is by value, not position, so a changed order marks nothing.
                const bool beingSaved = std::find(answered.begin(), answered.end(), locations[i]) == answered.end();
                rows.push_back({locations[i].locationGooglePlaceId,
                                localized("locations_view_item_title", {{"index", std::to_string(i + 1)}}),
                                LocationListText::computeLocation(locations[i]), locations[i],
                                beingSaved ? localized("list_item_being_saved") : ""});
            }
            self->locationItems.set(std::move(rows));
        })
        .store(model->cancellables);
    return model;
}

// Clears the last failure, opens a sheet and wires its result. Without an installed place search
// the method stops there, with the banner already cleared and no sheet published.
void LocationsViewModel::addLocation() {
    errorAlertBanner.set(std::nullopt);
    auto sheet = makePlaceSearchSheet();
    if (!sheet) return;
    searchLocationViewModel.set(sheet);
    std::weak_ptr<LocationsViewModel> weak = weak_from_this();
    std::weak_ptr<PlaceSearchSheet> weakSheet = sheet;
    // Copied out now, so that the tracking callback needs neither this model nor its `source`
    // later on.
    const auto trackingSource = searchCriteriaTrackingSource(source);
    // Closes the sheet this pipeline belongs to, not one opened after it.
    auto close = [weak, weakSheet] {
        auto self = weak.lock();
        if (self && self->searchLocationViewModel.get() == weakSheet.lock()) self->searchLocationViewModel.set(nullptr);
    };
    // A refusal once the screen is gone is the registry's to tell (the save's telling).
    auto fail = [weak, close] {
        if (auto self = weak.lock()) self->errorAlertBanner.set(technicalErrorBanner());
        close();
    };
    sheet->didChooseLocation
        .sink(
            [fail](const reactive::Completion<NewGooglePlaceServiceError>& completion) {
                // A failed lookup ends like a refused save: the banner is set, then this sheet is
                // closed.
                if (completion.isFailure()) fail();  // searchLocationError
            },
            [weak, trackingSource, close, fail](const GooglePlaceLocation& chosen) {
                // By its parts, as everywhere: the same place found again is the saved one, or the
                // one a save on its way adds.
                const auto latest = criteria_detail::latestSearchCriteria();
                const bool known = std::find(latest.locations.begin(), latest.locations.end(), chosen) != latest.locations.end();
                if (known) {
                    close();
                    return;
                }
                // The sheet stays open until the save reports back, since closing it is left to
                // the completion callback below.
                criteria_detail::saveSearchCriteria(
                    [chosen](SearchCriteria& criteria) {
                        auto& places = criteria.locations;
                        // Looked up again here because these criteria may differ from the ones
                        // read at the pick; a place added in between is not added twice.
                        if (std::find(places.begin(), places.end(), chosen) == places.end()) places.push_back(chosen);
                    },
                    [trackingSource](const UserProfile&) {
                        // Tracked from the callback that receives a profile, not at the pick; a
                        // place already known returned earlier and is not tracked.
                        const auto& analytics = AppEnvironment::current().analytics;
                        analytics->track(TrackingEvent::searchCriteriaAdded(TrackingEvent::SearchCriteria::location, trackingSource));
                    },
                    [close, fail](bool failed) {  // setSearchCriteriaError
                        if (failed) {
                            fail();
                        } else {
                            close();
                        }
                    },
                    WritesOnTheirWay::Telling::byScreen("refused_search_criteria_message", "LocationsViewModel", "Location", weak));
            })
        .store(cancellables);
}

// Chooses the event name from the rows held at the moment of the call, so rows must have arrived
// first to count. A location still being saved has a row too: one such row already gives the
// not-empty name.
void LocationsViewModel::trackScreenViewed() const {
    const auto& analytics = AppEnvironment::current().analytics;
    analytics->track(TrackingEvent::screenViewed(locationItems->empty() ? "location_default_search_empty" : "location_default_search_not_empty",
                                                 std::nullopt, std::nullopt));
}

}  // namespace kestrova
