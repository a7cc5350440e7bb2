#pragma once
// The country-of-study picker: every country the locale data knows, named in the app's language
// and sorted by name, the current one first and marked, filtered by a search field. The edit form
// and the sign-up profile form present it as a sheet, listen to `selectedCountry` and close it
// themselves; its Cancel button closes it without a choice.
//
//     auto picker = std::make_shared<CountryPickerViewModel>(currentCode);  // "fr", "FR" or none
//     picker->selectedCountry.sink(...);                                    // close the sheet there
//     sheetContent = makeCountryPickerSheet(picker);
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UserProfileService/StudyCountry.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class CountryPickerViewModel : public reactive::ObservableObject {
public:
    // The code of the country chosen so far, in any letter case, or none.
    explicit CountryPickerViewModel(const std::optional<std::string>& selectedCountry);

private:
    reactive::PassthroughSubject<StudyCountry> selectedCountrySubject_;

public:
    std::string searchBarPlaceholder;
    std::string cancelButtonTitle;
    std::string title;
    // Every tapped row, as the row holds it; the sheet stays open.
    reactive::AnyPublisher<StudyCountry, reactive::Never> selectedCountry;
    reactive::Published<std::vector<StudyCountry>> results;
    reactive::Published<std::string> searchText;
    const std::vector<StudyCountry> countries;

    void select(const StudyCountry& country) const { selectedCountrySubject_.send(country); }

    // The leaf regions the locale names, lower-case codes, sorted, the chosen one first and marked.
    static std::vector<StudyCountry> countryList(const std::optional<std::string>& selectedCountry);
    // The countries whose name holds the text, letter case aside (accents count); all for no text.
    static std::vector<StudyCountry> filter(const std::vector<StudyCountry>& countries, const std::string& text);

private:
    reactive::SubscriptionBag cancellables_;
};

struct CountryPickerView {
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::ObservedObject<CountryPickerViewModel> viewModel;
    views::Node body() const;
};

// The sheet's content for a picker model.
views::Node makeCountryPickerSheet(const std::shared_ptr<CountryPickerViewModel>& model);

}  // namespace kestrova
