#pragma once
// The fast apply screen with a message: its container (navigation title and the one sheet) and
// its content (banner, resume block, message card in a scrolling form; the apply button below).
#include "app/apply/FastApplyWithTextViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct FastApplyWithTextView {
    views::EnvironmentObject<FastApplyWithTextViewModel> viewModel;
    views::Node body() const;
};

struct FastApplyWithTextViewContainer {
    views::EnvironmentObject<FastApplyWithTextViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
