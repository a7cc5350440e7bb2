#include "app/apply/DocumentPreviewView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using Preview = AccessibilityIdentifier::ResumePreviewIdentifier;

Node DocumentPreviewView::body() const {
    auto model = viewModel.get();
    auto mode = presentationMode.get();
    const auto bodyFont = lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2));
    // No PDF rendering here: the sheet names the document it stands for.
    const bool isPreview = model->documentType.previewType.kind == DocumentPreviewViewModel::PreviewType::Kind::preview;
    // A stored document is only looked at: its sheet closes without an answer and offers no confirm.
    Node actions = isPreview
                       ? accessibilityIdentifier(lumaform::CloseButton([mode] { mode.dismiss(); }),
                                                 AccessibilityIdentifier::resumePreview(Preview::cancelButton))
                       : HStack(Alignment::center, 12,
                                {accessibilityIdentifier(Button(TextVerbatim(model->cancelButtonTitle).apply(bodyFont),
                                                                [model, mode] {
                                                                    model->cancel();
                                                                    mode.dismiss();
                                                                })
                                                             .apply(lumaform::SecondaryButtonStyle(std::numeric_limits<double>::infinity())),
                                                         AccessibilityIdentifier::resumePreview(Preview::cancelButton)),
                                 accessibilityIdentifier(Button(TextVerbatim(model->confirmButtonTitle).apply(bodyFont),
                                                                [model, mode] {
                                                                    model->confirm();
                                                                    mode.dismiss();
                                                                })
                                                             .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity())),
                                                         AccessibilityIdentifier::resumePreview(Preview::confirmButton))});
    // No PDF rendering here: the sheet names the document it stands for.
    return VStack(Alignment::center, 16,
                  {TextVerbatim(model->title).apply(lumaform::typography(lumaform::Typography::headingSmall, lumaform::FontWeight(4))),
                   TextVerbatim(model->documentName).apply(bodyFont).lineLimit(1), Spacer(), std::move(actions)})
        .padding(lumaform::LumaformConstant::defaultPadding)
        .apply(lumaform::applyBackgroundStyle());
}

}  // namespace kestrova
