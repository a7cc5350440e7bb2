#pragma once
// The school picker: a sheet where the student types part of a school's name and taps one of the
// schools the account service suggests. Its owner makes a new one each time the field is tapped,
// takes the chosen school from `selectedSchool` and drops the model, which closes the sheet.
// Failures of the search show as an empty list, without a message.
#include <optional>
#include <string>

#include "AccountService/SignUpRecords.h"
#include "app/ui/SearchableSheetViewModel.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class SchoolSearchViewModel : public SearchableSheetViewModel<SchoolAutoComplete> {
public:
    // The scope is captured by the search pipeline: `publicAndCC` for sign-up, `onlyPublic` for
    // the profile's editing.
    explicit SchoolSearchViewModel(SearchSchoolScope scope);

    // Stays set once a school was tapped; the owner closes the sheet.
    reactive::Published<std::optional<SchoolAutoComplete>> selectedSchool{*this, std::nullopt};

    // Owners present the picker keyed by it.
    const std::string& id() const { return title; }
};

}  // namespace kestrova
