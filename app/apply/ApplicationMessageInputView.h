#pragma once
// The message editor sheet: its container (navigation bar with close and save) and the editor
// (counter, placeholder, multi-line text). The presenting screen injects the model.
#include "app/apply/ApplicationMessageInputViewModel.h"
#include "platform/views/Environment.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct ApplicationMessageInputView {
    views::EnvironmentObject<ApplicationMessageInputViewModel> viewModel;
    views::Node body() const;
};

struct ApplicationMessageInputViewContainer {
    views::EnvironmentObject<ApplicationMessageInputViewModel> viewModel;
    views::Environment<views::PresentationMode> presentationMode{&views::EnvironmentValues::presentationMode};
    views::Node body() const;
};

}  // namespace kestrova
