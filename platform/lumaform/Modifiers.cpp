/*
 * Builds functions that take a node and return a styled one. Arguments are copied into the
 * returned closure, and nothing is built until it is applied to a node, so one modifier can serve
 * several nodes. The view modifiers compose primitives and then record their name, often with
 * their arguments as strings; the button styles instead hand a style name and string parameters to
 * buttonStyle. A changed state, such as pressed or editing, needs a new modifier, because the
 * closure keeps the values it was made with.
 */
#include "platform/lumaform/Modifiers.h"

#include <limits>

namespace lumaform {

using views::formatNumber;
using views::Node;

namespace {
// Writes an optional width as a style parameter: no value becomes "nil", and infinity is caught
// before formatNumber sees it.
std::string width(const std::optional<double>& w) {
    if (!w) return "nil";
    return *w == std::numeric_limits<double>::infinity() ? "infinity" : formatNumber(*w);
}
}  // namespace

Modifier applyBackgroundStyle() {
    return [](const Node& n) {
        // The frame grows before the background is added, so the colour fills all the space
        // offered and not just the area behind the content.
        return n.frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(),
                                         .maxHeight = std::numeric_limits<double>::infinity()})
            .background(designColor(19))
            .recordModifier("applyBackgroundStyle");
    };
}

Modifier applyCardStyle(bool isPressed, std::optional<LumaformColor> highlightedColor,
                        std::optional<LumaformColor> backgroundColor) {
    return [=](const Node& n) {
        // The highlight needs both the press and a colour for it. A pressed card without
        // highlightedColor keeps its background, which is colour 8 unless one was given.
        auto background = isPressed && highlightedColor ? *highlightedColor : backgroundColor.value_or(LumaformColor(8));
        return n.background(designColor(background))
            .cornerRadius(LumaformConstant::cornerRadius)
            .recordModifier("applyCardStyle", {{"isPressed", isPressed ? "true" : "false"}});
    };
}

Modifier dropShadow(ShadowType type) {
    return [type](const Node& n) {
        // Both kinds tint with colour 0. The iOS one is fainter and wider (opacity 0.08, radius 8)
        // than the card one (0.12, radius 4).
        return type == ShadowType::iOS ? n.shadow(designColor(0).opacity(0.08), 8, 0, 2).recordModifier("dropShadow", {{"type", "iOS"}})
                                       : n.shadow(designColor(0).opacity(0.12), 4, 0, 1).recordModifier("dropShadow", {{"type", "card"}});
    };
}

Modifier BottomButtonContainerViewModifier() {
    return [](const Node& n) {
        // The spacer takes the free height above the node and so pushes it down. The padding of 16
        // goes on the sides and bottom, not on top.
        return views::VStack({views::Spacer(), n.padding(views::Edge::horizontal, LumaformConstant::defaultPadding)
                                                   .padding(views::Edge::bottom, LumaformConstant::defaultPadding)})
            .recordModifier("BottomButtonContainerViewModifier");
    };
}

Modifier TextFieldPlaceholderViewModifier(std::string title, std::string value, bool isEditing) {
    return [=](const Node& n) {
        // The placeholder floats above the field once there is text or while editing.
        bool floats = isEditing || !value.empty();
        // An empty node stands in for the label while it does not float, so the field stays the
        // second child in both states.
        return views::VStack(views::Alignment::leading, 4,
                             {floats ? views::Text(title).font(font(Typography::caption1, FontWeight(2))).foregroundColor(designColor(4))
                                     : Node(),
                              n})
            .recordModifier("TextFieldPlaceholderViewModifier", {{"title", title}, {"isEditing", isEditing ? "true" : "false"}});
    };
}

// The value and the error flag are only recorded; the row of content, spacer and arrow is the same
// whatever they are.
Modifier RightBottomArrowViewModifier(std::string value, bool hasError) {
    return [=](const Node& n) {
        return views::HStack({n, views::Spacer(), image(LumaformImage(3), size16)})
            .recordModifier("RightBottomArrowViewModifier", {{"value", value}, {"hasError", hasError ? "true" : "false"}});
    };
}

Modifier TextFieldBorderViewModifier(bool isEditing, bool hasError) {
    return [=](const Node& n) {
        // An error outranks editing: a field being edited with an error gets 13, editing alone
        // gets 12, and neither gets 7.
        int colour = hasError ? 13 : isEditing ? 12 : 7;
        // Padding comes before the overlay, so the border is drawn 12 points outside the content.
        return n.padding(12)
            .overlay(views::RoundedRectangle(LumaformConstant::cornerRadius).recordModifier("stroke", {{"color", designColor(colour).name}}))
            .recordModifier("TextFieldBorderViewModifier",
                            {{"isEditing", isEditing ? "true" : "false"}, {"hasError", hasError ? "true" : "false"}});
    };
}

Modifier CounterSquareViewModifier(int counterValue) {
    return [=](const Node& n) {
        // The modifier is recorded even when no square is shown, so the count can still be read
        // from the node.
        if (counterValue <= 0) return n.recordModifier("CounterSquareViewModifier", {{"counterValue", std::to_string(counterValue)}});
        // The frame is set before the background, so the colour fills the whole 20 by 20 square.
        // The size does not grow with the number of digits.
        return views::HStack(views::Alignment::center, 4,
                             {n, views::TextVerbatim(std::to_string(counterValue))
                                     .font(font(Typography::caption2, FontWeight(4)))
                                     .foregroundColor(designColor(8))
                                     .frame(20, 20)
                                     .background(designColor(12))
                                     .cornerRadius(4)})
            .recordModifier("CounterSquareViewModifier", {{"counterValue", std::to_string(counterValue)}});
    };
}

Modifier BadgeViewModifier(bool isVisbile) {
    return [=](const Node& n) {
        if (!isVisbile) return n.recordModifier("BadgeViewModifier", {{"isVisbile", "false"}});
        // An overlay, unlike a stack, leaves the size of the node beneath unchanged, so showing
        // the dot does not shift the layout.
        return n.overlay(views::Circle().frame(8, 8).foregroundColor(designColor(13)).accessibilityLabel("badge"),
                         views::Alignment::topTrailing)
            .recordModifier("BadgeViewModifier", {{"isVisbile", "true"}});
    };
}

Modifier RoundedCorner(double radius, Corner corners) {
    return [=](const Node& n) {
        // The corners are recorded as a bit mask in decimal: all gives "15". Corner is a scoped
        // enum without an "or" operator, so a pair such as both top corners needs a cast from 1 +
        // 2 = 3.
        return n.recordModifier("RoundedCorner", {{"radius", formatNumber(radius)}, {"corners", std::to_string(static_cast<unsigned>(corners))}});
    };
}

Modifier PrimaryButtonStyle(std::optional<double> maxWidth, std::optional<std::string> icon) {
    // Parameters left out are recorded as "nil" rather than omitted, so both keys are present in
    // each case.
    return [=](const Node& n) { return n.buttonStyle("primary", {{"maxWidth", width(maxWidth)}, {"icon", icon.value_or("nil")}}); };
}
Modifier SecondaryButtonStyle(std::optional<double> maxWidth) {
    return [=](const Node& n) { return n.buttonStyle("secondary", {{"maxWidth", width(maxWidth)}}); };
}
Modifier GhostButtonStyle(std::optional<double> maxWidth, std::optional<LumaformColor> foregroundColor) {
    return [=](const Node& n) {
        // The colour travels by name, for example "design 10", and not as components.
        return n.buttonStyle("ghost", {{"maxWidth", width(maxWidth)},
                                       {"foregroundColor", foregroundColor ? designColor(*foregroundColor).name : "nil"}});
    };
}
Modifier BordredGhostButtonStyle(std::optional<double> maxWidth) {
    return [=](const Node& n) { return n.buttonStyle("borderedGhost", {{"maxWidth", width(maxWidth)}}); };
}
Modifier LeftImageGhostButtonStyle(std::string imageName, std::optional<double> maxWidth) {
    return [=](const Node& n) { return n.buttonStyle("leftImageGhost", {{"imageName", imageName}, {"maxWidth", width(maxWidth)}}); };
}
Modifier RightImageButtonStyle(std::string imageName) {
    return [=](const Node& n) { return n.buttonStyle("rightImage", {{"imageName", imageName}}); };
}
Modifier LinkButtonStyle() {
    return [](const Node& n) { return n.buttonStyle("link"); };
}
Modifier BlackButtonStyle(std::optional<double> maxWidth) {
    return [=](const Node& n) { return n.buttonStyle("black", {{"maxWidth", width(maxWidth)}}); };
}
Modifier CardButtonStyle() {
    return [](const Node& n) { return n.buttonStyle("card"); };
}
Modifier CheckCellButtonStyle(bool isSelected) {
    return [=](const Node& n) {
        Node styled = n.buttonStyle("checkCell", {{"isSelected", isSelected ? "true" : "false"}});
        // The trait tells assistive technology about the selection, which the style parameter
        // alone only records.
        return isSelected ? styled.accessibilityAddTraits("isSelected") : styled;
    };
}
Modifier PickerButtonStyle(std::string placeHolder, std::string value) {
    return [=](const Node& n) {
        // The button's label becomes the value, or the placeholder while there is none.
        Node styled = n.mutableCopy();
        // The incoming node is const, so the edit is made on a copy and the caller's button keeps
        // its own label.
        auto& d = styled.edit();
        // This replaces all the children. The value is verbatim because it is data, while the
        // placeholder goes through Text and may be a localization key.
        d.children = {value.empty() ? views::Text(placeHolder).foregroundColor(designColor(4)) : views::TextVerbatim(value)};
        return styled.buttonStyle("picker", {{"placeHolder", placeHolder}, {"value", value}});
    };
}

Modifier SaveJobCardToggleStyle() {
    // Both toggle styles record under the same "toggleStyle" name and differ only in the style
    // parameter.
    return [](const Node& n) { return n.recordModifier("toggleStyle", {{"style", "saveJobCard"}}); };
}
Modifier SaveJobNavigationToggleStyle() {
    return [](const Node& n) { return n.recordModifier("toggleStyle", {{"style", "saveJobNavigation"}}); };
}

views::Transition moveAndFade(views::Edge edge, double delay) {
    auto t = views::Transition::move(edge).combined(views::Transition::opacity());
    // The delay is carried in the description text; zero or a negative delay adds nothing.
    if (delay > 0) t.description += " delay " + formatNumber(delay) + "s";
    return t;
}

}  // namespace lumaform
