#pragma once
// The school picker: a sheet where the student types part of a school's name and taps one of the
// schools the account service suggests. Its owner makes a new one each time the field is tapped,
// takes the chosen school from `selectedSchool` and drops the model, which closes the sheet.
// Failures of the search show as an empty list, without a message.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AccountService/SignUpRecords.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class SchoolSearchViewModel : public reactive::ObservableObject {
public:
    // The scope is captured by the search pipeline: `publicAndCC` for sign-up, `onlyPublic` for
    // the profile's editing.
    explicit SchoolSearchViewModel(SearchSchoolScope scope);

    reactive::Published<std::string> searchText;
    reactive::Published<std::vector<SchoolAutoComplete>> searchResult;
    // Stays set once a school was tapped; the owner closes the sheet.
    reactive::Published<std::optional<SchoolAutoComplete>> selectedSchool;
    const std::string title;
    const std::string searchBarPlaceholder;
    const std::string cancelButtonTitle;

    // Owners present the picker keyed by it.
    const std::string& id() const { return title; }
};

struct SchoolSearchCellView {
    SchoolAutoComplete item;
    views::Node body() const;
};

struct SchoolSearchView {
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::EnvironmentObject<SchoolSearchViewModel> viewModel;
    views::Node body() const;
};

// Hides the bar of whatever navigation encloses it: the sheet draws its own title bar.
struct SchoolSearchViewContainer {
    views::EnvironmentObject<SchoolSearchViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
