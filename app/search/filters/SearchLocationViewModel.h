#pragma once
// The place search: suggestions from the place service as the student types (debounced, the
// latest text only), and the details of the tapped suggestion handed to whoever opened it. Used
// by the location filter, its edit screen and the profile's criteria flow.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "models/SharedModels/GooglePlaceLocation.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"
#include "services/GooglePlaceService/GooglePlaceService.h"

namespace kestrova {

class SearchLocationItemViewModel : public reactive::ObservableObject {
public:
    SearchLocationItemViewModel(GooglePlaceAutoComplete suggestion, std::function<void(const GooglePlaceAutoComplete&)> handler);
    reactive::Published<bool> isLoading{*this, false};
    const std::string value;
    const GooglePlaceAutoComplete googlePlaceAutoComplete;
    const std::function<void(const GooglePlaceAutoComplete&)> selectionHandler;
    // A tap: the row's spinner, then the search model's selection step.
    void select();
};

class SearchLocationViewModel : public reactive::ObservableObject,
                                public std::enable_shared_from_this<SearchLocationViewModel> {
public:
    // Sets up the suggestions; sends no request until a text is typed.
    static std::shared_ptr<SearchLocationViewModel> make();

    reactive::Published<std::string> searchText{*this, ""};
    reactive::Published<std::vector<std::shared_ptr<SearchLocationItemViewModel>>> searchResult{*this};
    reactive::Published<bool> isViewDisabled{*this, false};
    const std::string title;
    const std::string placeholder;
    const std::string cancelButtonTitle;
    reactive::PassthroughSubject<GooglePlaceAutoComplete, reactive::Never> didSelectLocationSubject;
    // One details lookup per chosen suggestion and per subscriber, delivered on the main scheduler.
    reactive::AnyPublisher<GooglePlaceLocation, NewGooglePlaceServiceError> didChooseLocation;

    // The row selection: the screen disabled, the keyboard away, the suggestion sent on.
    void select(const GooglePlaceAutoComplete& suggestion);

private:
    struct Token {};

public:
    explicit SearchLocationViewModel(Token);
};

}  // namespace kestrova
