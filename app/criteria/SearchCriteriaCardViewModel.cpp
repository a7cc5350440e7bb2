/*
 * Reduces search criteria to a complete summary, then turns that summary into the card's labelled
 * texts. The texts are computed once, in the constructor, so neither later criteria nor the
 * passing of time changes an existing card.
 */
#include "app/criteria/SearchCriteriaCardViewModel.h"

#include "app/core/Localized.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/core/AppEnvironment.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/LocationListText.h"
#include "models/DateHelpers/DateFormatters.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

// One missing part is enough to give nothing: three filled lists without a start date yield
// nullopt. The check also guards the dereference of `startAt` below.
std::optional<SearchCriteriaLight> SearchCriteriaLight::make(const SearchCriteria& criteria) {
    if (criteria.contractTypes.empty() || criteria.positionCategories.empty() || criteria.locations.empty() || !criteria.startAt) {
        return std::nullopt;
    }
    return SearchCriteriaLight{criteria.contractTypes, criteria.positionCategories, criteria.locations, criteria.startAt->date()};
}

namespace {

// Puts " | " between texts, so "A" and "B" give "A | B"; no items give an empty line. The
// separator depends on the text so far, not the position: a first item with empty text leaves no
// leading separator.
template <class T, class Text>
std::string joined(const std::vector<T>& items, Text text) {
    std::string line;
    for (const auto& item : items) {
        if (!line.empty()) line += " | ";
        line += text(item);
    }
    return line;
}

}  // namespace

// The order of the pushes is the order of the lines on the card.
SearchCriteriaCardViewModel::SearchCriteriaCardViewModel(const SearchCriteriaLight& criteria, std::function<void()> edit)
    : cardTitle(localized("job_criteria_field_title")), editButtonTitle(localized("edit_button_title")), navigation(std::move(edit)) {
    criterias.push_back({localized("update_search_criteria_card_contract_subtitle"),
                         joined(criteria.contracts, [](const auto& contract) { return contract.name; })});
    criterias.push_back({localized("update_search_criteria_card_category_subtitle"),
                         joined(criteria.positions, [](const auto& position) { return position.name; })});
    criterias.push_back({localized("update_search_criteria_card_location_subtitle"),
                         joined(criteria.locations, [](const GooglePlaceLocation& place) {
                             return LocationListText::computeLocation(place);
                         })});
    // The clock comes from the environment and is read once. A start date still ahead shows its
    // month and year; one equal to now or past shows the picker's first item text.
    const auto& date = AppEnvironment::current().date;
    const auto now = date();
    // The month in the Paris calendar the start dates are made in.
    criterias.push_back({localized("update_search_criteria_card_start_date_subtitle"),
                         now < criteria.startDate ? parisMonthYearText(criteria.startDate)
                                                  : localized("beginning_search_criteria_picker_first_item_text")});
}

// Calling an empty std::function would throw, so a card built without a navigation closure ignores
// the tap.
void SearchCriteriaCardViewModel::edit() const {
    if (navigation) navigation();
}

}  // namespace kestrova
