/*
 * Declares the views for one selectable level and for the whole list, each observing a model it is
 * given.
 */
#pragma once
#include "app/criteria/LanguageLevelsViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct LanguageLevelCellView {
    views::ObservedObject<LanguageLevelCellViewModel> viewModel;
    views::Node body() const;
};

struct LanguageLevelsView {
    views::ObservedObject<LanguageLevelsViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
