/*
 * Lays out the cover letter screen from the shared FastApplyScreen pieces. The content view
 * extends the form head with the letter card and the file hint and puts the apply button below;
 * the container adds the title and the sheet. Both take the model from the environment, so it has
 * to be set above the container.
 */
#include "app/apply/FastApplyWithCoverLetterView.h"

#include "app/apply/CoverLetterCardView.h"
#include "app/apply/FastApplyView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node FastApplyWithCoverLetterView::body() const {
    // The shared pointer is copied into the tap and appear closures, which can run after this view
    // value is gone.
    auto model = viewModel.get();
    using Application = AccessibilityIdentifier::JobApplicationIdentifier;
    auto content = FastApplyScreen::formHead(*model, model->coverLetterSubtitle);
    content.push_back(accessibilityIdentifier(Node(CoverLetterCardView{model->coverLetterCardViewModel.get()}),
                                              AccessibilityIdentifier::jobApplication(Application::coverLetterButton)));
    content.push_back(TextVerbatim(model->fileHint)
                          .apply(lumaform::typography(lumaform::Typography::caption1, lumaform::FontWeight(2)))
                          .fixedSize(false, true)
                          .multilineTextAlignment(Alignment::leading));
    // Padding and the spacing of 12 belong to the inner stack alone, so the button is laid out
    // without them.
    return VStack(Alignment::center, 0,
                  {VStack(Alignment::center, 12, content).padding(lumaform::LumaformConstant::defaultPadding), Spacer(),
                   FastApplyScreen::applyButton(model, [model] { model->apply(); })})
        .apply(lumaform::applyBackgroundStyle())
        .onAppear([model] { model->trackScreenViewed(); });
}

Node FastApplyWithCoverLetterViewContainer::body() const {
    return FastApplyScreen::container(Node(FastApplyWithCoverLetterView{}), viewModel.get());
}

}  // namespace kestrova
