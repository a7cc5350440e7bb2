#pragma once
// The search tab's header: its title, the query field bound to the criteria's text, and the
// filter button with the number of selected filters; the field's editing swaps the filter button
// for a cancel button.
#include <memory>
#include <optional>
#include <string>

#include "app/search/SearchFiltersStore.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class SearchBarFilterViewModel : public reactive::ObservableObject {
public:
    explicit SearchBarFilterViewModel(std::shared_ptr<SearchFiltersStore> store);

    // The badge text of a count: nothing for 0, else its decimal text.
    static std::optional<std::string> badgeText(int selectedFiltersNumber);

    const std::string title;
    const std::string placeholder;
    const std::string cancelButtonTitle;
    const std::shared_ptr<SearchFiltersStore> store;
    reactive::PassthroughSubject<reactive::Unit, reactive::Never> presentFiltersSubject;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> presentFilters;
    reactive::Published<std::optional<std::string>> selectedFilters{*this, std::nullopt};
};

}  // namespace kestrova
