#pragma once
// What a swipe row and the swipe tutorial row draw alike: the side labels that travel in with the
// card, the row's colour for the card's offset, the card's inset and the spring a card rests with.
namespace views {
class Node;
struct Color;
struct Animation;
}  // namespace views

namespace kestrova::swipe_row {

// The card's inset inside the row, points.
inline constexpr double kCardInset = 16;

// The save label (leading) or the delete label (trailing), offset with the card.
views::Node sideLabel(const char* iconName, const char* titleKey, bool leading, double offset);
// Green past 30 points to the right, black past 30 to the left, the background colour otherwise.
views::Color rowColour(double offset);
// The spring of a card coming to rest.
views::Animation restingSpring();

}  // namespace kestrova::swipe_row
