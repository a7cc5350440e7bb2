#pragma once
// The school partnership sheet. The presenter fills `dismiss`; until then the close button does
// nothing. Each appearance is a "univ_partnership" screen view.
#include <functional>

#include "app/feed/EnhancedExplanationViewModel.h"
#include "platform/views/Node.h"

namespace kestrova {

struct EnhancedExplanationView {
    std::function<void()> dismiss;
    EnhancedExplanationViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
