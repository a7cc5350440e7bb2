#pragma once
// Changes or removes one place of the location filter: the place in a picker field that opens the
// place search, and a delete button. It only reports; the location filter applies the result.
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/search/filters/SearchLocationViewModel.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/Cancellable.h"

namespace kestrova {

// The place field's texts: its placeholder and its value.
struct EditLocationItemViewModel {
    std::string title;
    std::string value;
    bool operator==(const EditLocationItemViewModel&) const = default;
};

class EditLocationFilterItemViewModel : public reactive::ObservableObject,
                                        public std::enable_shared_from_this<EditLocationFilterItemViewModel> {
public:
    struct Result {
        struct Delete {
            GooglePlaceLocation location;
        };
        struct Update {
            GooglePlaceLocation oldLocation;
            GooglePlaceLocation newLocation;
        };
        std::variant<Delete, Update> value;
    };

    explicit EditLocationFilterItemViewModel(GooglePlaceLocation selectedLocation);

    reactive::Published<std::shared_ptr<SearchLocationViewModel>> searchLocationViewModel{*this, nullptr};
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> errorBannerViewModel{*this, std::nullopt};
    reactive::Published<EditLocationItemViewModel> locationItemViewModel;
    reactive::PassthroughSubject<Result, reactive::Never> didFinishSubject;
    reactive::AnyPublisher<Result, reactive::Never> didFinish;
    const std::string title;
    const std::string deleteButtonTitle;
    const GooglePlaceLocation selectedLocation;
    reactive::AnyCancellable cancellable;

    // Opens the place search; its place is reported as an update, its failure shows the banner.
    void changeLocation();
    void deleteLocation();
    bool isSearchLocationActive() const { return searchLocationViewModel.get() != nullptr; }
    // Writing false closes the place search; writing true does nothing.
    void setSearchLocationActive(bool active) {
        if (!active) searchLocationViewModel.set(nullptr);
    }
};

}  // namespace kestrova
