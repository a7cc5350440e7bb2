#pragma once
// The model of a foldable job description, as the foldable view reads it: the page model,
// whether the description is unfolded, the button's localized title, and the button's action.
#include <memory>
#include <string>

#include "Analytics/ContentContext.h"
#include "app/ui/HTMLRenderViewModel.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class FoldableHTMLRenderViewModel : public reactive::ObservableObject {
public:
    FoldableHTMLRenderViewModel(const std::string& html, ContentContext trackingContext);

    const std::shared_ptr<HTMLRenderViewModel> htmlRenderViewModel;
    // False while folded (the start), true while unfolded. Not published: the title's change
    // redraws the view.
    bool isFold = false;
    reactive::Published<std::string> buttonTitle;
    const ContentContext trackingContext;

    // The fold button's action: tracks the tap with the state before it, then flips the state.
    void toggleFold();
};

}  // namespace kestrova
