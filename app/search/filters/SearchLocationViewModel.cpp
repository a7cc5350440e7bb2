/*
 * Turns typed text into suggestion rows, and a tapped row into the details of its place. `make`
 * wires the first pipeline, from `searchText` to `searchResult`; the constructor wires the second,
 * from `didSelectLocationSubject` to `didChooseLocation`. A tap links them: the row's handler
 * calls `select` on the search model, which sends the suggestion into the second pipeline. Both
 * use the services and scheduler that were current when the model was made.
 */
#include "app/search/filters/SearchLocationViewModel.h"

#include <cstdint>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Backport.h"
#include "app/core/Localized.h"
#include "app/search/SearchSupport.h"
#include "app/ui/SearchBar.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/reactive/Just.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

using namespace views;
using Suggestions = std::vector<GooglePlaceAutoComplete>;

// Members are initialised in the order the class declares them, so `value` reads the description
// before `suggestion` is moved away. Declaring `value` after `googlePlaceAutoComplete` would leave
// it reading a moved-from object.
SearchLocationItemViewModel::SearchLocationItemViewModel(GooglePlaceAutoComplete suggestion,
                                                         std::function<void(const GooglePlaceAutoComplete&)> handler)
    : value(suggestion.description()), googlePlaceAutoComplete(std::move(suggestion)), selectionHandler(std::move(handler)) {}

void SearchLocationItemViewModel::select() {
    isLoading.set(true);
    if (selectionHandler) selectionHandler(googlePlaceAutoComplete);
}

SearchLocationViewModel::SearchLocationViewModel(Token)
    : title(localized("search_location_view_title")),
      placeholder(localized("location_search_placeholder")),
      cancelButtonTitle(localized("button_cancel_title")) {
    const auto& env = AppEnvironment::current();
    auto scheduler = env.scheduler;
    auto services = env.services;
    // Nothing is subscribed here, so a choice sent while nobody listens to `didChooseLocation` is
    // lost. `setFailureType` is needed because the subject cannot fail but the lookup can. A
    // failed lookup ends the subscription that receives it, so the subscriber must subscribe again
    // to hear of another choice.
    didChooseLocation = didSelectLocationSubject.eraseToAnyPublisher()
                            .setFailureType<NewGooglePlaceServiceError>()
                            .flatMap([services](const GooglePlaceAutoComplete& suggestion) {
                                return services->googlePlace.locationDetail(suggestion.locationGooglePlaceId());
                            })
                            .receiveOn(scheduler);
}

std::shared_ptr<SearchLocationViewModel> SearchLocationViewModel::make() {
    auto model = std::make_shared<SearchLocationViewModel>(Token{});
    const auto& env = AppEnvironment::current();
    auto scheduler = env.scheduler;
    auto services = env.services;
    // The rows are owned by the model through `searchResult`, and their handlers point back to it.
    // A strong pointer in those handlers would form a cycle that keeps both alive.
    std::weak_ptr<SearchLocationViewModel> weak = model;
    // Typing "par" and then "pari" within 0.3 seconds asks the service once, for "pari". Adding a
    // letter and deleting it within that time asks nothing, as the settled text equals the
    // previous one. `switchToLatest` drops a late answer to an older text, so it cannot overwrite
    // newer rows.
    model->searchText.publisher()
        .debounce(0.3, scheduler)
        .removeDuplicates()
        .map([services](const std::string& text) -> reactive::AnyPublisher<Suggestions, reactive::Never> {
            if (text.empty()) return reactive::Just(Suggestions{});
            // The error is replaced inside the request's own publisher. A failed request thus
            // shows an empty list, and the outer pipeline goes on to serve the next text.
            return services->googlePlace.locationAutoComplete(text).replaceError(Suggestions{});
        })
        .switchToLatest()
        .map([weak](const Suggestions& suggestions) {
            std::vector<std::shared_ptr<SearchLocationItemViewModel>> rows;
            for (const auto& suggestion : suggestions) {
                rows.push_back(std::make_shared<SearchLocationItemViewModel>(suggestion, [weak](const GooglePlaceAutoComplete& chosen) {
                    if (auto self = weak.lock()) self->select(chosen);
                }));
            }
            return rows;
        })
        .receiveOn(scheduler)
        .assign(model->searchResult);
    return model;
}

void SearchLocationViewModel::select(const GooglePlaceAutoComplete& suggestion) {
    // The screen is disabled before the suggestion is sent, so a subscriber that reacts at once
    // already finds it in that state.
    isViewDisabled.set(true);
    const auto& application = AppEnvironment::current().application;
    if (application->resignFirstResponder) application->resignFirstResponder();
    didSelectLocationSubject.send(suggestion);
}

}  // namespace kestrova
