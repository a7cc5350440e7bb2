#pragma once
// A long HTML description folded to a fixed height, its lower third fading out, with a link
// button below that unfolds and folds it again.
#include <memory>

#include "app/ui/FoldableHTMLRenderViewModel.h"
#include "platform/views/State.h"

namespace views {
class Node;
}

namespace kestrova {

struct FoldableHTMLRenderView {
    // Both the folded height and the content height above which the fold button shows.
    static constexpr double collapsedHeight = 460;

    explicit FoldableHTMLRenderView(std::shared_ptr<FoldableHTMLRenderViewModel> viewModel)
        : viewModel(std::move(viewModel)) {}

    views::ObservedObject<FoldableHTMLRenderViewModel> viewModel;
    views::State<double> descriptionHeight{0.0};
    views::Environment<views::RedactionReasons> redacted{&views::EnvironmentValues::redactionReasons};

    views::Node body() const;
};

}  // namespace kestrova
