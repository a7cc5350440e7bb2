#pragma once
// The fast apply screen with a cover letter: its container (navigation title and the one sheet)
// and its content (banner, resume block, cover letter card, apply button at the bottom).
#include "app/apply/FastApplyWithCoverLetterViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct FastApplyWithCoverLetterView {
    views::EnvironmentObject<FastApplyWithCoverLetterViewModel> viewModel;
    views::Node body() const;
};

struct FastApplyWithCoverLetterViewContainer {
    views::EnvironmentObject<FastApplyWithCoverLetterViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
