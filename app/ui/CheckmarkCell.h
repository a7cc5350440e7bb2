#pragma once
// The looks of the app's selectable list rows, as button styles over any button: the button's
// label is the row's text and its action stays the caller's. Pressing a row does not change it.
#include <cstdint>

#include "platform/views/Modifiers.h"

namespace kestrova {

// A bordered row with a check mark on the right.
struct CheckmarkCell {
    bool isSelected = false;
    views::Node makeBody(const views::ButtonStyleConfiguration& configuration) const;
};

// The same row without border or background, at the caller's height and padding.
struct CheckmarkCellWithoutBorder {
    bool isSelected = false;
    double minHeight = 0;
    double padding = 0;
    views::Node makeBody(const views::ButtonStyleConfiguration& configuration) const;
};

// A bordered, never selected row with an optional counter badge and a fixed icon.
struct GhostCounterCell {
    std::int64_t counterValue = 0;
    views::Node makeBody(const views::ButtonStyleConfiguration& configuration) const;
};

// The rounded border and background a row shares; thicker and in another colour when selected.
struct CellBorderStyle {
    bool isSelected = false;
    views::Node body(const views::Node& content) const;
};

// `.buttonStyle(...)` for each of the three.
views::NodeModifier buttonStyle(const CheckmarkCell& style);
views::NodeModifier buttonStyle(const CheckmarkCellWithoutBorder& style);
views::NodeModifier buttonStyle(const GhostCounterCell& style);

}  // namespace kestrova
