#pragma once
// The model of a foldable job description: the page model, whether it is unfolded, the button's
// localized title, and one analytics event per tap on the button.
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
    // False while collapsed (the start), true while shown in full. Not published: the title's
    // change redraws the view.
    bool isFold = false;
    reactive::Published<std::string> buttonTitle;
    const ContentContext trackingContext;

    // The button's tap: tracks the action it asks for, then folds or unfolds.
    void toggleFold();
};

}  // namespace kestrova
