/*
 * Builds the list of countries once per picker, narrows it as the user types and draws the sheet.
 * Typed text goes from the search bar into `searchText`, through a delayed subscription into
 * `results`, and from there into the rows. Each filtering starts from the unchanging `countries`,
 * so shortening the text brings rows back in their first order. A tapped row goes out through
 * `select` and changes nothing in the model.
 */
#include "app/ui/CountryPicker.h"

#include <algorithm>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/ui/SearchBar.h"
#include "app/ui/TitleView.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TextCase.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/ui/UITextField.h"
#include "platform/views/Primitives.h"
#include "platform/views/Modifiers.h"

namespace kestrova {

using namespace views;
using CountryId = AccessibilityIdentifier::SearchCountryIdentifiers;

std::vector<StudyCountry> CountryPickerViewModel::countryList(const std::optional<std::string>& selectedCountry) {
    // The leaf regions of the locale data: countries and territories, no continents.
    const auto& locale = AppEnvironment::current().locale;
    std::vector<StudyCountry> list;
    for (const auto& region : foundation::Region::isoRegions()) {
        if (!region.subRegions().empty()) continue;
        const auto name = locale.localizedStringForRegionCode(region.identifier);
        // A region the locale cannot name is left out, so each entry has a text to show and to
        // search.
        if (!name) continue;
        // Codes are stored in lower case and the wanted code is lowered too, so "FR" and "fr" find
        // the same entry.
        list.push_back(StudyCountry{foundation::lowercased(region.identifier), *name, false});
    }
    std::stable_sort(list.begin(), list.end());
    if (selectedCountry) {
        const auto wanted = foundation::lowercased(*selectedCountry);
        const auto found = std::find_if(list.begin(), list.end(), [&](const StudyCountry& c) { return c.code == wanted; });
        if (found != list.end()) {
            // Copied before the erase, which invalidates `found`. With de, fr, it and the choice
            // "FR", the list becomes fr (marked), de, it. A code that is not in the list leaves it
            // sorted with nothing marked.
            auto chosen = *found;
            chosen.isSelected = true;
            list.erase(found);
            list.insert(list.begin(), std::move(chosen));
        }
    }
    return list;
}

std::vector<StudyCountry> CountryPickerViewModel::filter(const std::vector<StudyCountry>& countries, const std::string& text) {
    if (text.empty()) return countries;
    std::vector<StudyCountry> found;
    for (const auto& country : countries) {
        // The text may stand anywhere in the name: "land" finds both Finland and Iceland. Matches
        // keep the order of the input, so the chosen country stays first whenever it matches.
        if (foundation::localizedCaseInsensitiveContains(country.localized, text, foundation::Locale::current())) found.push_back(country);
    }
    return found;
}

// In the initialisers `countryList(selectedCountry)` gets the constructor's parameter, which hides
// the publisher member of the same name. The subject is declared before that publisher and so
// exists when the publisher is made from it.
CountryPickerViewModel::CountryPickerViewModel(const std::optional<std::string>& selectedCountry)
    : searchBarPlaceholder(localized("school_picker_search_placeholder")),
      cancelButtonTitle(localized("button_cancel_title")), title(localized("country_picker_title")),
      selectedCountry(selectedCountrySubject_.eraseToAnyPublisher()), results(*this), searchText(*this, ""),
      countries(countryList(selectedCountry)) {
    // Typing "fra" quickly filters once, 0.3 seconds after the last letter. Duplicates are dropped
    // after the delay, so going from "fr" to "fra" and back within it does not filter again. This
    // is the only place that fills `results`; empty text gives the whole list. The sink holds a
    // bare `this`: its subscription lives in `cancellables_`, the last member, which is destroyed
    // before the members the sink uses.
    searchText.publisher()
        .debounce(0.3, AppEnvironment::current().scheduler)
        .removeDuplicates()
        .sink([this](const std::string& text) { results.set(filter(countries, text)); })
        .store(cancellables_);
}

Node CountryPickerView::body() const {
    const auto model = viewModel.get();
    const auto mode = presentationMode.get();
    const double padding = lumaform::LumaformConstant::defaultPadding;
    auto header = TitleView::sheetHeader(model->cancelButtonTitle, model->title,
                                       AccessibilityIdentifier::searchCountry(CountryId::cancelButton), [mode] { mode.dismiss(); })
                      .padding(EdgeInsets{padding, padding, 0, padding})
                      .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading});
    SearchBar bar;
    bar.placeholder = model->searchBarPlaceholder;
    bar.searchText = bind(model, &CountryPickerViewModel::searchText);
    bar.configuration = [](ui::UISearchBar& searchBar) {
        const auto identifier = AccessibilityIdentifier::schoolSearch(AccessibilityIdentifier::SchoolSearchIdentifier::searchBar).identifier();
        if (auto field = searchBar.searchTextField()) field->accessibilityIdentifier = identifier;
        // The bar is what a person (and the driver) finds: it carries its field's identifier too.
        searchBar.accessibilityIdentifier = identifier;
        // The keyboard opens by itself once the sheet is up.
        std::weak_ptr<ui::UISearchBar> weakBar = std::static_pointer_cast<ui::UISearchBar>(searchBar.shared_from_this());
        // The wait holds the bar weakly, so a sheet closed within the half second leaves nothing
        // to focus.
        AppEnvironment::current().scheduler->scheduleAfter(0.5, [weakBar] {
            if (auto shown = weakBar.lock()) shown->becomeFirstResponder();
        });
    };
    // The rows' actions hold the model weakly: a row does not keep it alive, and a tap after it is
    // gone does nothing.
    std::weak_ptr<CountryPickerViewModel> weak = model;
    std::vector<Node> rows;
    for (const auto& country : model->results.get()) {
        std::vector<Node> label{TextVerbatim(country.localized).font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2))),
                                Spacer()};
        if (country.isSelected) {
            label.push_back(lumaform::image(lumaform::LumaformImage(23), lumaform::size24).foregroundColor(lumaform::designColor(0)));
        }
        // The country is captured by value, since the next filtering replaces the list that the
        // loop variable refers to.
        Node button = Button(HStack(Alignment::center, std::nullopt, std::move(label)), [weak, country] {
            if (auto self = weak.lock()) self->select(country);
        });
        if (country.isSelected) button = button.accessibilityAddTraits("isSelected");
        // All rows share one accessibility identifier; the country code is the id that tells them
        // apart from one filtering to the next.
        rows.push_back(accessibilityIdentifier(button, AccessibilityIdentifier::searchCountry(CountryId::cellItem))
                           .padding(EdgeInsets{0, padding, 0, padding})
                           .frame(Node::FrameLimits{.minHeight = lumaform::LumaformConstant::defaultRowHeight})
                           .id(country.code));
    }
    return VStack(Alignment::center, 0, {std::move(header), Node(bar).padding(8), Divider(),
                                       List(std::move(rows)).apply(scrollDismissesKeyboard(ScrollDismissesKeyboardMode::immediately))});
}

Node makeCountryPickerSheet(const std::shared_ptr<CountryPickerViewModel>& model) {
    CountryPickerView view;
    // Only the model is set here; the presentation mode that Cancel uses comes from the
    // environment the sheet is shown in.
    view.viewModel = model;
    return Node(view);
}

}  // namespace kestrova
