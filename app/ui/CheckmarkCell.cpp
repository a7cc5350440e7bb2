/*
 * Draws list rows out of a button's label. Each `makeBody` sizes the label with `rowLabel` and
 * sets an icon beside it; the two bordered styles then pass the row to `CellBorderStyle` for side
 * padding, background and outline. The `buttonStyle` overloads wrap a style value in a closure
 * that calls its `makeBody`. Of the configuration only the label is read.
 */
#include "app/ui/CheckmarkCell.h"

#include <limits>
#include <string>

#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using views::Node;

namespace {
constexpr double unlimited = std::numeric_limits<double>::infinity();

// The label on the leading side of a full-width row of at least the given height.
Node rowLabel(const Node& label, double minHeight, double padding) {
    // The padding is inside the minimum height: with a padding of 16, a 20-point label makes 52
    // and is raised to 56, while a 40-point label makes 72 and the row grows. The unlimited width
    // pushes whatever follows the label to the trailing edge.
    return label.padding(views::Edge::vertical, padding)
        .frame({.maxWidth = unlimited, .minHeight = minHeight, .alignment = views::Alignment::leading})
        .foregroundColor(lumaform::designColor(7));
}

Node checkmarkRow(const Node& label, bool isSelected, double minHeight, double padding) {
    // Both states use an icon of the same size, so selecting a row does not shift or rewrap its
    // label.
    return views::HStack(views::Alignment::center, 12,
                         {rowLabel(label, minHeight, padding),
                          lumaform::image(lumaform::LumaformImage(isSelected ? 24 : 25), lumaform::size24)
                              .foregroundColor(lumaform::designColor(isSelected ? 0 : 8))});
}

Node compositingGroup(const Node& node) { return node.recordModifier("compositingGroup"); }

// The check mark is drawn; the row says it is selected to a screen reader (and the screen text).
Node selectedTrait(const Node& row, bool isSelected) { return isSelected ? row.accessibilityAddTraits("isSelected") : row; }
}  // namespace

Node CheckmarkCell::makeBody(const views::ButtonStyleConfiguration& configuration) const {
    // The content shape makes the gap between label and icon take taps too. The selected trait
    // goes on last, around the finished row.
    return selectedTrait(CellBorderStyle{isSelected}.body(compositingGroup(checkmarkRow(configuration.label, isSelected, 56,
                                                                                        lumaform::LumaformConstant::defaultPadding))
                                                              .apply(views::contentShape(views::Rectangle()))),
                         isSelected);
}

Node CheckmarkCellWithoutBorder::makeBody(const views::ButtonStyleConfiguration& configuration) const {
    // Without `CellBorderStyle` the row gets no side padding: `padding` is only applied above and
    // below the label.
    return selectedTrait(compositingGroup(checkmarkRow(configuration.label, isSelected, minHeight, padding))
                             .apply(views::contentShape(views::Rectangle())),
                         isSelected);
}

Node GhostCounterCell::makeBody(const views::ButtonStyleConfiguration& configuration) const {
    std::vector<Node> row{rowLabel(configuration.label, 56, lumaform::LumaformConstant::defaultPadding)};
    // A count of zero or less shows no badge, and the row is then just the label and the icon.
    if (counterValue >= 1) {
        // This library's counter badge writes the number itself, in its own badge typography.
        row.push_back(views::EmptyView().apply(lumaform::CounterSquareViewModifier(static_cast<int>(counterValue))));
    }
    row.push_back(
        lumaform::image(lumaform::LumaformImage(1), lumaform::size24).foregroundColor(lumaform::designColor(7)));
    // False keeps the outline in its thin, unselected look whatever the counter says.
    return CellBorderStyle{false}
        .body(views::HStack(views::Alignment::center, 12, std::move(row)))
        .apply(views::contentShape(views::Rectangle()));
}

Node CellBorderStyle::body(const Node& content) const {
    // The outline is laid over the row, so its change from 1 to 2 points never alters the row's
    // size. The string is the value the animation watches: it differs between the two states,
    // which is what starts the spring.
    const auto border =
        views::RoundedRectangle(lumaform::LumaformConstant::cornerRadius)
            .recordModifier("cornerStyle", {{"style", "circular"}})
            .apply(views::stroke(lumaform::designColor(isSelected ? 0 : 10), isSelected ? 2 : 1))
            // Springs between the two looks unless the change disables animations.
            .animation(views::Animation::interactiveSpring(0.15, 0.86, 0.25), isSelected ? "selected" : "unselected");
    // The side padding comes first, so that the background and the outline enclose it.
    return content.padding(views::Edge::horizontal, lumaform::LumaformConstant::defaultPadding)
        .background(lumaform::designColor(13))
        .overlay(border, views::Alignment::center);
}

views::NodeModifier buttonStyle(const CheckmarkCell& style) {
    // The style is captured by value, because the closure outlives the reference passed in; the
    // two overloads below do the same.
    return views::buttonStyle("CheckmarkCell",
                              [style](const views::ButtonStyleConfiguration& c) { return style.makeBody(c); });
}
views::NodeModifier buttonStyle(const CheckmarkCellWithoutBorder& style) {
    return views::buttonStyle("CheckmarkCellWithoutBorder",
                              [style](const views::ButtonStyleConfiguration& c) { return style.makeBody(c); });
}
views::NodeModifier buttonStyle(const GhostCounterCell& style) {
    return views::buttonStyle("GhostCounterCell",
                              [style](const views::ButtonStyleConfiguration& c) { return style.makeBody(c); });
}

}  // namespace kestrova
