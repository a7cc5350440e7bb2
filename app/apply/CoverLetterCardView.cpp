/*
 * Builds the card as a row of an optional icon, two texts and an accessory, in one of two shapes
 * chosen by the selection type. For an upload the whole row is the button; for a preview only the
 * link at its end is. Both run the same `select`, which announces the type the card holds.
 */
#include "app/apply/CoverLetterCardView.h"

#include <limits>

#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node CoverLetterCardView::body() const {
    const auto model = viewModel;
    // A non-mutable lambda holds its captured copy as const, so this needs `select` to be const.
    auto select = [model] { model.select(); };
    const bool upload = model.selectionType.kind == CoverLetterCardViewModel::SelectionType::Kind::upload;

    // The upload accessory is a plain image, since the row around it becomes the button.
    Node accessory = upload ? lumaform::image(lumaform::LumaformImage(3), lumaform::size24).foregroundColor(lumaform::designColor(0))
                            : lumaform::MainButton(model.displayCoverLetterButtonTitle,
                                                   lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)),
                                                   Binding<bool>::constant(false), lumaform::LumaformColor(12), select)
                                  .apply(lumaform::LinkButtonStyle());
    std::vector<Node> row;
    if (model.iconName) row.push_back(lumaform::imageNamed(*model.iconName, {48, 48}));
    // The unlimited width pushes the accessory to the far edge. A long title may wrap and raise
    // the row above its minimum height of 70, while a long file name stays on one line.
    row.push_back(VStack(Alignment::leading, 2,
                         {TextVerbatim(model.title)
                              .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(4)))
                              .multilineTextAlignment(Alignment::leading)
                              .foregroundColor(lumaform::designColor(7)),
                          TextVerbatim(model.subtitle)
                              .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                              .foregroundColor(lumaform::designColor(8))
                              .lineLimit(1)})
                      .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading}));
    row.push_back(accessory);
    Node content = HStack(Alignment::center, 12, row)
                       .frame(Node::FrameLimits{.minHeight = 70})
                       .padding(Edge::leading, lumaform::LumaformConstant::defaultPadding)
                       .padding(Edge::trailing, lumaform::LumaformConstant::defaultPadding);
    if (upload) return Button(content, select).apply(lumaform::CardButtonStyle());
    return content.apply(lumaform::applyCardStyle(false, lumaform::LumaformColor(14), lumaform::LumaformColor(13)));
}

}  // namespace kestrova
