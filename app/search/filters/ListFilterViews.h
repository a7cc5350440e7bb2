/*
 * Declares through one macro a pair of structs per list filter, the screen and the container that
 * wraps it with the model's title, both reading the same model from the environment.
 */
#pragma once
// The screens of the four one-level filters: the rows of their model over a confirm button.
#include "app/search/filters/ListFilterViewModels.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

// Name must be the prefix of an existing FilterViewModel class, and each use needs matching bodies
// in the .cpp: Language, for instance, expects LanguageFilterViewModel.
#define KESTROVA_LIST_FILTER_SCREEN(Name)                              \
    struct Name##FilterView {                                          \
        views::EnvironmentObject<Name##FilterViewModel> viewModel;     \
        views::Node body() const;                                      \
    };                                                                 \
    struct Name##FilterViewContainer {                                 \
        views::EnvironmentObject<Name##FilterViewModel> viewModel;     \
        views::Node body() const;                                      \
    };

KESTROVA_LIST_FILTER_SCREEN(StudyLevel)
KESTROVA_LIST_FILTER_SCREEN(Language)
KESTROVA_LIST_FILTER_SCREEN(StartDate)
KESTROVA_LIST_FILTER_SCREEN(BusinessType)

#undef KESTROVA_LIST_FILTER_SCREEN

}  // namespace kestrova
