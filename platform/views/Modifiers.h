#pragma once
// View modifiers kept out of Node.h, used through `.apply(...)`:
//     Text("title").apply(minimumScaleFactor(0.5))
// Adding one here rebuilds only the screens that use this header. A modifier that holds state
// of its own (a bottom sheet, a keyboard manager) is a type with `Node body(const Node& content)
// const` and State members, applied with `.apply(modifier(MyModifier{...}))`: it is kept per
// identity like a custom view, so its state survives re-renders.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace views {

using NodeModifier = std::function<Node(const Node&)>;

// ---- Stateful modifiers

template <class M>
concept ViewModifier = requires(const M& m, const Node& content) {
    { m.body(content) } -> std::convertible_to<Node>;
};

// The content with a modifier applied: a custom view whose body is the modifier's body.
template <ViewModifier M>
struct ModifiedContent {
    Node content;
    M modifier;
    Node body() const { return modifier.body(content); }
};

template <ViewModifier M>
NodeModifier modifier(M m) {
    return [m](const Node& content) { return Node(ModifiedContent<M>{content, m}); };
}

// ---- Text

// Lets a text shrink down to that fraction of its font size to fit.
NodeModifier minimumScaleFactor(double factor);

// ---- Shapes

// Shows the content only where the mask shows.
NodeModifier mask(const Node& maskContent);
// Clips the content to a shape (Circle(), RoundedRectangle(8), Capsule()).
NodeModifier clipShape(const Node& shape);
// Draws a shape's outline instead of filling it.
NodeModifier stroke(const Color& color, double lineWidth = 1);

// ---- Animation

// Changes the transaction of the changes that reach this view; recorded with the outcome for
// a change made with the default animation (`.transaction { $0.animation = nil }`).
NodeModifier transaction(std::function<void(Transaction&)> change);

// ---- Buttons

// What a button style builds a button from.
struct ButtonStyleConfiguration {
    Node label;
    bool isPressed = false;
};

struct ButtonStyleKey {
    struct Value {
        std::string name;
        std::function<Node(const ButtonStyleConfiguration&)> makeBody;
    };
    static Value defaultValue() { return {}; }
};

// Styles every button at or below this node: the look is made from the label and whether the
// button is held down (the driver's touchDown and touchUp hold and release it).
NodeModifier buttonStyle(std::string name, std::function<Node(const ButtonStyleConfiguration&)> makeBody);

// ---- Gestures

struct DragGesture {
    double minimumDistance = 10;
    std::function<void(const DragValue&)> changed;
    std::function<void(const DragValue&)> ended;
    // Gesture states that follow the drag, and how each goes back when it ends.
    std::vector<std::function<void(const DragValue&)>> updates;
    std::vector<std::function<void()>> resets;

    DragGesture onChanged(std::function<void(const DragValue&)> action) const;
    DragGesture onEnded(std::function<void(const DragValue&)> action) const;
    // Follows the drag in a gesture state, which goes back to its initial value at the end.
    template <class T>
    DragGesture updating(GestureState<T> state, std::function<void(const DragValue&, T&)> body) const {
        DragGesture next = *this;
        next.updates.push_back([state, body](const DragValue& value) {
            T current = state.get();
            body(value, current);
            state.update(std::move(current));
        });
        next.resets.push_back([state] { state.reset(); });
        return next;
    }
};

NodeModifier gesture(DragGesture drag);
// The same drag, recognised together with the gestures of the content's own controls.
NodeModifier simultaneousGesture(DragGesture drag);
// The area that takes touches: the whole shape, gaps included.
NodeModifier contentShape(const Node& shape);
// Says that the view's drag pulls it down to close it (a sheet's grabber), where a drag otherwise
// reads as a swipe to the side: the screen text and the driver name it so, and `dismiss` pulls it.
NodeModifier pullsDownToClose();

// ---- Keyboard, lists, navigation
// Modifiers a person sees no difference for in the terminal are still recorded on the node, and
// those that views below read are in their environment too (the keys below).

// Whether scrolling the content ends editing. The driver's scroll ends it (the keyboard goes)
// when the scrolled view is at or below a node with `immediately` or `interactively`.
enum class ScrollDismissesKeyboardMode { automatic, immediately, interactively, never };
NodeModifier scrollDismissesKeyboard(ScrollDismissesKeyboardMode mode);
struct ScrollDismissesKeyboardKey {
    using Value = ScrollDismissesKeyboardMode;
    static Value defaultValue() { return Value::automatic; }
};

// Shows the content as it is inside a placeholder-redacted container (a title over shimmering
// rows). Applied before `.redacted` on the same view, the redaction still wins.
NodeModifier unredacted();

// Controls below draw no label of their own (a bare switch); the label stays their
// accessibility label, so the driver and the screen text still name them by it.
NodeModifier labelsHidden();
struct LabelsHiddenKey {
    using Value = bool;
    static Value defaultValue() { return false; }
};

// The tint of the controls below: the same as `.tint`, under its older name.
NodeModifier accentColor(const Color& color);

enum class ListStyle { automatic, plain, grouped, insetGrouped, sidebar };
NodeModifier listStyle(ListStyle style);
struct ListStyleKey {
    using Value = ListStyle;
    static Value defaultValue() { return Value::automatic; }
};
// A row's insets inside its list (on the row); none gives back the list's own insets.
NodeModifier listRowInsets(std::optional<EdgeInsets> insets);
// The least height of a list's rows, for the lists below.
NodeModifier defaultMinListRowHeight(double height);
struct DefaultMinListRowHeightKey {
    using Value = double;
    static Value defaultValue() { return 44; }
};

// How a navigation view lays out its screens: `stack` is one column on every device.
enum class NavigationViewStyle { automatic, stack, columns };
NodeModifier navigationViewStyle(NavigationViewStyle style);

// ---- Menus

// Items shown after a long press on the content; choosing one closes the menu.
NodeModifier contextMenu(std::vector<Node> items);

}  // namespace views
