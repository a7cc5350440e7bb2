/*
 * Draws the resume row in one of two forms, chosen by the model's selection type. In both, a tap
 * ends in the model's select, which announces that type to whoever listens. The form decides what
 * is tappable: the whole row for an upload, or just the link button for a stored resume. The
 * loading binding belongs to the owner and is only read here.
 */
#include "app/apply/ResumeCardView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using CardIdentifier = AccessibilityIdentifier::UploadedCvIdentifiers;
using CardKind = ResumeCardViewModel::SelectionType::Kind;

Node ResumeCardView::body() const {
    // The select closure keeps its own copy of the model, so a later tap doesn't depend on this
    // view value still existing.
    const auto model = viewModel;
    auto select = [model] { model.select(); };
    const bool upload = model.selectionType.kind == CardKind::upload;

    Node accessory;
    // Loading matters only in the upload form: with a stored resume the link button is shown even
    // while the flag is true. The spinner's 24 by 24 frame keeps the space at the row's end steady
    // when it replaces the arrow.
    if (upload && isLoading.get()) {
        accessory = lumaform::ActivityIndicator(true, lumaform::LumaformColor(0), lumaform::ActivityIndicatorStyle::medium)
                        .fixedSize()
                        .frame(24, 24, Alignment::center);
    } else if (upload) {
        accessory = lumaform::image(lumaform::LumaformImage(3), lumaform::size24).foregroundColor(lumaform::designColor(0));
    } else {
        // The constant false binding means this button never shows a loading state of its own.
        accessory = accessibilityIdentifier(
            lumaform::MainButton(model.displayCvButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)),
                                 Binding<bool>::constant(false), lumaform::LumaformColor(12), select)
                .apply(lumaform::LinkButtonStyle()),
            AccessibilityIdentifier::uploadedCv(CardIdentifier::viewResumeButton));
    }

    std::vector<Node> row;
    if (model.iconName) row.push_back(lumaform::imageNamed(*model.iconName, {48, 48}));
    // The unlimited width makes the text column take the free space, which pushes the accessory to
    // the trailing edge.
    row.push_back(
        VStack(Alignment::leading, 2,
               {accessibilityIdentifier(TextVerbatim(model.title)
                                            .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(4)))
                                            .multilineTextAlignment(Alignment::leading)
                                            .foregroundColor(lumaform::designColor(7)),
                                        AccessibilityIdentifier::uploadedCv(CardIdentifier::title)),
                accessibilityIdentifier(TextVerbatim(model.subtitle)
                                            .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                                            .foregroundColor(lumaform::designColor(8))
                                            .lineLimit(1),
                                        AccessibilityIdentifier::uploadedCv(CardIdentifier::fileName))})
            .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading}));
    row.push_back(accessory);
    // 70 is a minimum, so a title that wraps onto more lines can make the row taller.
    Node content = HStack(Alignment::center, 12, row)
                       .frame(Node::FrameLimits{.minHeight = 70})
                       .padding(Edge::leading, lumaform::LumaformConstant::defaultPadding)
                       .padding(Edge::trailing, lumaform::LumaformConstant::defaultPadding);

    // Without a resume the whole card asks for one; with one only its button reacts.
    if (upload) return Button(content, select).apply(lumaform::CardButtonStyle());
    return content.apply(lumaform::applyCardStyle(false, lumaform::LumaformColor(14), lumaform::LumaformColor(13)));
}

}  // namespace kestrova
