#pragma once
// The cover letter card: a button asking for a PDF while none is picked, otherwise a card whose
// link button shows the picked file.
#include "app/apply/CoverLetterCardViewModel.h"
#include "platform/views/Node.h"

namespace kestrova {

struct CoverLetterCardView {
    CoverLetterCardViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
