#pragma once
// A panel over the bottom of a screen, above a dimmed backdrop: a grab handle, a one-line title
// with an optional trailing button, the caller's content and an optional Done button. It closes
// on a tap on the backdrop, on Done, or when its header is dragged down by more than 90 points.
#include <functional>
#include <optional>
#include <string>

#include "platform/views/Modifiers.h"

namespace kestrova {

struct DragState {
    enum class Kind { inactive, dragging };
    Kind kind = Kind::inactive;
    views::CGSize translation{};  // the finger's movement since the drag began (dragging only)

    static DragState inactive() { return {}; }
    static DragState dragging(views::CGSize translation) { return {Kind::dragging, translation}; }
    bool operator==(const DragState&) const = default;
};

// The interactive spring every screen's sheet runs in.
views::Animation bottomSheetAnimation();

// The grab handle at the top of the sheet.
struct Handle {
    views::Node body() const;
};

struct BottomSheetViewModifier {
    struct HeaderButton {
        std::string title;  // shown as it is
        std::function<void()> action;
    };

    views::GestureState<DragState> dragState{DragState::inactive()};
    views::Binding<bool> isOpen;
    bool doneButtonIsHidden = false;
    std::string headerTitle;  // shown as it is
    // The button at the trailing end of the header; it does not close the sheet by itself.
    std::optional<HeaderButton> trainlingHeaderButton;
    views::Node content;
    views::Animation animation = bottomSheetAnimation();  // the backdrop's fade

    views::Node body(const views::Node& view) const;

    // The drag travel, in points, beyond which releasing the header closes the sheet.
    static constexpr double closingDragDistance = 90;
};

// The sheet as every screen builds it: no drag yet, the screen's flag changed in
// `bottomSheetAnimation`, the backdrop fading in the same animation.
views::NodeModifier bottomSheet(
    views::Binding<bool> isOpen, std::string headerTitle, views::Node content, bool doneButtonIsHidden = false,
    std::optional<BottomSheetViewModifier::HeaderButton> trainlingHeaderButton = std::nullopt);

}  // namespace kestrova
