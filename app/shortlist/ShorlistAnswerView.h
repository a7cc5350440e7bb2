#pragma once
// The answer block under a shortlist offer: the refuse and accept buttons (with the error banner
// above them after a failure), or, once answered, the snackbar for five seconds and then nothing.
#include <memory>

#include "app/shortlist/ShorlistAnswerViewModel.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct ShorlistAnswerView {
    views::ObservedObject<ShorlistAnswerViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
