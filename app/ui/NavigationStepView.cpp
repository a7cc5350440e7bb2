/*
 * Builds a caption and a progress bar from one fixed model. The constructor only creates the two
 * subviews and stores the model; `make` then runs `setUpLayout`, which fills them in, adds them
 * and ties them together with constraints. The constraints also give the view its size.
 */
#include "app/ui/NavigationStepView.h"

#include <algorithm>
#include <string>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Design.h"

namespace kestrova {

// The constructor is public because `std::make_shared` has to reach it; a view made without `make`
// has no subviews or constraints.
NavigationStepView::NavigationStepView(Token, ViewModel model)
    : titleLabel(std::make_shared<ui::UILabel>()),
      progressView(std::make_shared<ui::UIProgressView>(ui::UIProgressView::Style::bar)),
      viewModel(model) {
    frame = {};
}

std::shared_ptr<NavigationStepView> NavigationStepView::make(ViewModel viewModel) {
    auto view = std::make_shared<NavigationStepView>(Token{}, viewModel);
    view->setUpLayout();
    return view;
}

double NavigationStepView::progress(const ViewModel& viewModel) {
    // Keeps the division below from running on zero. The cast matters too: step 2 of 4 gives 0.5,
    // where integer division would give 0. Step 5 of 4 is cut to 1.
    if (viewModel.totalStep <= 0) return 0;
    return std::clamp(static_cast<double>(viewModel.currentStep) / viewModel.totalStep, 0.0, 1.0);
}

void NavigationStepView::setUpLayout() {
    // The caption takes the numbers as they are, so step 5 of 4 reads as such although the bar's
    // fill stops at full.
    const auto caption = localized(
        "step_count_navigationbar_title", std::nullopt,
        {{"current_step", std::to_string(viewModel.currentStep)}, {"total_step", std::to_string(viewModel.totalStep)}});
    auto attributes = lumaform::uiTextAttributes(lumaform::Typography::caption1, lumaform::FontWeight(5));
    attributes[ui::NSForegroundColorAttributeName] = lumaform::uiColor(7).name;
    if (auto it = attributes.find(ui::NSParagraphStyleAttributeName);
        it != attributes.end() && lumaform::isMutableParagraphStyle(it->second)) {
        it->second = lumaform::paragraphStyle(true, "center");
    }
    // Without this the autoresizing mask would turn into constraints of its own and conflict with
    // those activated below.
    titleLabel->translatesAutoresizingMaskIntoConstraints = false;
    titleLabel->textAlignment = ui::UILabel::Alignment::center;
    titleLabel->attributedText = ui::NSAttributedString(caption, attributes);
    addSubview(titleLabel);

    progressView->translatesAutoresizingMaskIntoConstraints = false;
    progressView->trackTintColor = lumaform::uiColor(10);
    progressView->progressTintColor = lumaform::uiColor(0);
    progressView->setProgress(progress(viewModel));
    addSubview(progressView);

    // Activated after both `addSubview` calls, since constraints need a common ancestor. The bar's
    // 120-point width becomes the view's width.
    ui::NSLayoutConstraint::activate({
        titleLabel->leadingAnchor().constraint(progressView->leadingAnchor()),
        titleLabel->trailingAnchor().constraint(progressView->trailingAnchor()),
        titleLabel->topAnchor().constraint(topAnchor()),
        titleLabel->bottomAnchor().constraint(progressView->topAnchor(), -8),
        progressView->leadingAnchor().constraint(leadingAnchor()),
        progressView->trailingAnchor().constraint(trailingAnchor()),
        progressView->bottomAnchor().constraint(bottomAnchor(), -4),
        progressView->widthAnchor().constraint(120),
    });
}

}  // namespace kestrova
