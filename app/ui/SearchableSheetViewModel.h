#pragma once
// The state every searchable picker sheet shares (schools, courses, organisations): the text the
// student types, the rows of the latest answer, and the texts of the header and the field. Each
// picker wires its own query from `searchText` to `searchResult`: they pace and build their rows
// differently.
#include <string>
#include <vector>

#include "app/core/Localized.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

template <class Row>
class SearchableSheetViewModel : public reactive::ObservableObject {
public:
    reactive::Published<std::string> searchText{*this, ""};
    reactive::Published<std::vector<Row>> searchResult{*this};
    const std::string title;
    const std::string searchBarPlaceholder;
    const std::string cancelButtonTitle;

protected:
    SearchableSheetViewModel(const char* titleKey, const char* placeholderKey)
        : title(localized(titleKey)), searchBarPlaceholder(localized(placeholderKey)), cancelButtonTitle(localized("button_cancel_title")) {}
};

}  // namespace kestrova
