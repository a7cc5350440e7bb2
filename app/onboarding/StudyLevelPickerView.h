/*
 * Declares the level list and the sheet around it. Both take the same model from the environment;
 * the container also reads the presentation mode, which lets cancel close the sheet.
 */
#pragma once
#include "app/onboarding/StudyLevelPickerViewModel.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct StudyLevelPickerView {
    views::EnvironmentObject<StudyLevelPickerViewModel> viewModel;
    views::Node body() const;
};

struct StudyLevelPickerContainerView {
    views::EnvironmentObject<StudyLevelPickerViewModel> viewModel;
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::Node body() const;
};

}  // namespace kestrova
