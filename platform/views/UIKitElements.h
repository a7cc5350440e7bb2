#pragma once
// The driver's walk over UIKit views: controls, labels, text input, pickers and progress bars
// become elements (read and operated like declarative ones); a view that draws its own content
// gives one element per item it lists; a controller's root view met in the tree hands over to
// that controller (hosted content placed as a subview is found this way).
#include <functional>
#include <memory>
#include <string>

#include "platform/views/Driver.h"

namespace views {

// What the walk meets, in reading order.
struct UIKitVisitor {
    // A UIKit element, a label, a toolbar item or a tab item.
    std::function<void(const Element&)> element;
    // The root view of a controller, met below where the walk started: the caller collects
    // or renders that controller in its place.
    std::function<void(const std::shared_ptr<ui::UIViewController>&)> controller;
    // Whether drawn items with nothing to say (an illustration's animation) are met too: the
    // driver finds them by identifier, the screen's text leaves them out.
    bool decorations = false;
};

// Walks the subviews of `view`, and `view` itself when `includeRoot` (a representable's view, a
// controller's root view: its own controller is not handed back).
// Hidden and fully transparent views are skipped with everything under them.
void walkUIKitView(const std::shared_ptr<ui::UIView>& view, const UIKitVisitor& visitor, bool includeRoot);

// What an element of source `uikit` is and holds.
std::string uikitKind(const Element& e);
std::string uikitText(const Element& e);
std::string uikitIdentifier(const Element& e);
std::string uikitValue(const Element& e);
bool uikitEnabled(const Element& e);
bool uikitInteractive(const Element& e);
bool uikitFocused(const Element& e);
bool uikitSameAs(const Element& a, const Element& b);
// Its line in the screen text, without number and flags.
std::string uikitLine(const Element& e);

// Acting on it like a user; each throws DriverError when the element cannot do it.
void uikitTap(const Element& e);
void uikitType(const Element& e, const std::string& text);
void uikitClear(const Element& e);
void uikitSubmit(const Element& e);
void uikitPick(const Element& e, const std::string& option);

}  // namespace views
