#pragma once
// The add-or-edit-language screen: the two pickers, the banner, next (adding) or delete (editing),
// the done button in the bar while an edit differs, the language search sheet and the level sheet.
#include "app/criteria/AddLanguageViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct AddLanguageView {
    views::EnvironmentObject<AddLanguageViewModel> viewModel;
    views::Node body() const;
};

// Every render rebuilds the bar's item here, so the item needs no identity of its own to follow
// a choice made in the search sheet.
struct AddLanguageViewContainer {
    views::EnvironmentObject<AddLanguageViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
