#pragma once
// The resume card: a button asking for an upload when there is no resume, otherwise a card whose
// link button opens the stored resume. The owner's loading flag turns the upload arrow into a spinner.
#include "app/apply/ResumeCardViewModel.h"
#include "platform/views/Binding.h"
#include "platform/views/Node.h"

namespace kestrova {

struct ResumeCardView {
    ResumeCardViewModel viewModel;
    views::Binding<bool> isLoading;
    views::Node body() const;
};

}  // namespace kestrova
