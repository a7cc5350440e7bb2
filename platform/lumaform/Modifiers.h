#pragma once
// The library's view modifiers, button and toggle styles and transitions. Each is a function
// of a node, used with `.apply(...)`; it records itself on the node and, where it has a
// behaviour (a loading button, a badge), builds it from the primitives.
#include <functional>
#include <optional>
#include <string>

#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace lumaform {

using Modifier = std::function<views::Node(const views::Node&)>;

// The screen background (design colour 19, edge to edge).
Modifier applyBackgroundStyle();
// A card: rounded corners, a shadow, and the highlight colour while pressed.
Modifier applyCardStyle(bool isPressed, std::optional<LumaformColor> highlightedColor = std::nullopt,
                        std::optional<LumaformColor> backgroundColor = std::nullopt);
enum class ShadowType { iOS, card };
Modifier dropShadow(ShadowType type);
// Keeps a button at the bottom of the screen above the safe area.
Modifier BottomButtonContainerViewModifier();
Modifier TextFieldPlaceholderViewModifier(std::string title, std::string value, bool isEditing);
Modifier RightBottomArrowViewModifier(std::string value, bool hasError);
Modifier TextFieldBorderViewModifier(bool isEditing, bool hasError);
// A count in a small square; nothing when the count is 0 or less.
Modifier CounterSquareViewModifier(int counterValue);
// A dot in the top trailing corner while visible.
Modifier BadgeViewModifier(bool isVisbile);
enum class Corner : unsigned { topLeft = 1, topRight = 2, bottomLeft = 4, bottomRight = 8, all = 15 };
Modifier RoundedCorner(double radius, Corner corners);

// Button styles.
Modifier PrimaryButtonStyle(std::optional<double> maxWidth = std::nullopt, std::optional<std::string> icon = std::nullopt);
Modifier SecondaryButtonStyle(std::optional<double> maxWidth = std::nullopt);
Modifier GhostButtonStyle(std::optional<double> maxWidth = std::nullopt, std::optional<LumaformColor> foregroundColor = std::nullopt);
Modifier BordredGhostButtonStyle(std::optional<double> maxWidth = std::nullopt);
Modifier LeftImageGhostButtonStyle(std::string imageName, std::optional<double> maxWidth = std::nullopt);
Modifier RightImageButtonStyle(std::string imageName);
Modifier LinkButtonStyle();
Modifier BlackButtonStyle(std::optional<double> maxWidth = std::nullopt);
Modifier CardButtonStyle();
Modifier CheckCellButtonStyle(bool isSelected);
// Shows the value, or the placeholder when the value is empty.
Modifier PickerButtonStyle(std::string placeHolder, std::string value);

// Toggle styles of the save buttons.
Modifier SaveJobCardToggleStyle();
Modifier SaveJobNavigationToggleStyle();

// `AnyTransition.moveAndFade(from:delay:)`.
views::Transition moveAndFade(views::Edge edge, double delay = 0);

}  // namespace lumaform
