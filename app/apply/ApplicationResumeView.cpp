/*
 * Stacks the resume block from its model: subtitle, card, file hint. The card gets the model's
 * current card together with a binding to the loading flag, so an upload or a pending write shows
 * on it without the card being replaced. When the profile's resume changes, the model publishes
 * another card and this body picks it up from there.
 */
#include "app/apply/ApplicationResumeView.h"

#include <limits>

#include "app/apply/ResumeCardView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node ApplicationResumeView::body() const {
    auto model = viewModel.get();
    return VStack(
        Alignment::center, 12,
        {TextVerbatim(model->cvdropSubtitle)
             .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(4)))
             .fixedSize(false, true)
             .multilineTextAlignment(Alignment::leading)
             .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading}),
         accessibilityIdentifier(Node(ResumeCardView{model->resumeCardViewModel.get(), bind(model, &ApplicationResumeViewModel::isLoading)}),
                                 AccessibilityIdentifier::jobApplication(AccessibilityIdentifier::JobApplicationIdentifier::resumeButton)),
         TextVerbatim(model->fileHint)
             .apply(lumaform::typography(lumaform::Typography::caption1, lumaform::FontWeight(2)))
             .fixedSize(false, true)
             .multilineTextAlignment(Alignment::leading)});
}

}  // namespace kestrova
