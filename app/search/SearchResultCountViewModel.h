#pragma once
// The first row of the results: the number of matching job ads in a sentence, the number
// coloured, and the sort menu (by relevance, by time) that writes the order into the criteria.
#include <memory>
#include <string>
#include <vector>

#include "app/search/SearchFiltersStore.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct SortMenuItemViewModel {
    std::string displayValue;
    SearchSort value = SearchSort::default_;
    bool isSelected = false;
    bool operator==(const SortMenuItemViewModel&) const = default;
};

class SearchResultCountViewModel : public reactive::ObservableObject {
public:
    SearchResultCountViewModel(std::shared_ptr<SearchFiltersStore> store, std::int64_t count);

    reactive::Published<std::vector<SortMenuItemViewModel>> menuItems{*this};
    lumaform::AttributedText text;
    std::string id;
    bool sortButtonEnabled = false;
    const std::shared_ptr<SearchFiltersStore> store;

    // A menu entry's action: the order written into the criteria, one change, even when unchanged.
    void choose(SearchSort sort) const;

    bool operator==(const SearchResultCountViewModel& other) const { return id == other.id; }
};

}  // namespace kestrova
