#pragma once
// What every multiple-choice filter shares, whether its values come in one level or two: a
// temporary selection of one criteria field, started from the stored criteria, and Confirm that
// writes it back into the store.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/core/Localized.h"
#include "app/search/SearchFiltersStore.h"
#include "app/search/SearchSupport.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

template <class Record>
class FilterSelectionViewModel : public reactive::ObservableObject {
public:
    using Field = std::vector<Record> SearchCriterias::*;

    reactive::Published<std::vector<Record>> tmpSelected{*this};
    std::string title;
    std::string confirmButtonTitle;
    std::shared_ptr<SearchFiltersStore> store;

    // Same records as the stored ones, whatever their order; duplicates count.
    bool isConfirmButtonDisabled() const { return search_detail::sameSelection(tmpSelected.get(), store->searchCriterias.get().*field_); }
    void confirm() {
        auto chosen = tmpSelected.get();
        const auto field = field_;
        store->update([&](SearchCriterias& criterias) { criterias.*field = std::move(chosen); });
    }

protected:
    FilterSelectionViewModel(Field field, const char* titleKey, std::shared_ptr<SearchFiltersStore> givenStore)
        : title(localized(titleKey)), confirmButtonTitle(localized("confirm_button_title")), store(std::move(givenStore)), field_(field) {
        tmpSelected.set(store->searchCriterias.get().*field_);
    }

    // A row's tick or untick: the record joins the end of the selection, or every copy of it leaves.
    void setSelected(const Record& record, bool selected) {
        auto selection = tmpSelected.get();
        if (selected) {
            selection.push_back(record);
        } else {
            std::erase(selection, record);
        }
        tmpSelected.set(std::move(selection));
    }

private:
    const Field field_;
};

}  // namespace kestrova
