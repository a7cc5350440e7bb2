/*
 * Turns settings into NodeModifier closures that hold their arguments by value until applied to a
 * node. Applying one returns a changed copy with a text record of the modifier; some also put a
 * typed value or a change into the environment for the views below. Drag gestures are assembled as
 * values first and then folded into one pair of handlers. The context menu is the one modifier
 * here with state, and its body builds its nodes from that state.
 */
#include "platform/views/Modifiers.h"

#include "platform/views/Primitives.h"

namespace views {

NodeModifier minimumScaleFactor(double factor) {
    return [factor](const Node& n) { return n.recordModifier("minimumScaleFactor", {{"factor", formatNumber(factor)}}); };
}

namespace {
// Reduces a shape to text: its kind under the caller's key, then the corner radius if the shape
// carries a "shape" record. The shape node itself is not kept in the record.
std::vector<std::pair<std::string, std::string>> shapeArgs(const std::string& key, const Node& shape) {
    std::vector<std::pair<std::string, std::string>> args{{key, shape.kind()}};
    if (auto radius = shape.modifier("shape")) args.emplace_back("cornerRadius", radius->arg("cornerRadius"));
    return args;
}
}  // namespace

NodeModifier mask(const Node& maskContent) {
    return [maskContent](const Node& n) { return n.recordModifier("mask", shapeArgs("content", maskContent)); };
}

NodeModifier clipShape(const Node& shape) {
    return [shape](const Node& n) { return n.recordModifier("clipShape", shapeArgs("shape", shape)); };
}

NodeModifier stroke(const Color& color, double lineWidth) {
    return [color, lineWidth](const Node& n) {
        return n.recordModifier("stroke", {{"color", color.name}, {"lineWidth", formatNumber(lineWidth)}});
    };
}

NodeModifier transaction(std::function<void(Transaction&)> change) {
    return [change](const Node& n) {
        // Each application starts from a fresh default-animation transaction and lets the callback
        // alter it. Clearing t.animation records "none"; an empty callback leaves the defaults to
        // be recorded.
        Transaction t(Animation::defaultAnimation());
        if (change) change(t);
        return n.recordModifier("transaction", {{"animation", t.animation ? t.animation->description() : "none"},
                                                {"disablesAnimations", t.disablesAnimations ? "true" : "false"}});
    };
}

NodeModifier buttonStyle(std::string name, std::function<Node(const ButtonStyleConfiguration&)> makeBody) {
    return [name, makeBody](const Node& n) {
        // The Node method records the style's name here; the environment value carries name and
        // builder down to the buttons.
        return n.buttonStyle(name).environmentValue<ButtonStyleKey>(ButtonStyleKey::Value{name, makeBody});
    };
}

// Works on a copy, so chained calls leave earlier gestures alone. A second onChanged replaces the
// first, while state updates add up.
DragGesture DragGesture::onChanged(std::function<void(const DragValue&)> action) const {
    DragGesture next = *this;
    next.changed = std::move(action);
    return next;
}

DragGesture DragGesture::onEnded(std::function<void(const DragValue&)> action) const {
    DragGesture next = *this;
    next.ended = std::move(action);
    return next;
}

NodeModifier gesture(DragGesture drag) {
    return [drag](const Node& n) {
        // Gesture states are updated before the changed handler runs, so a handler that reads one
        // sees the value for this drag step.
        auto changed = [drag](const DragValue& value) {
            for (auto& update : drag.updates) update(value);
            if (drag.changed) drag.changed(value);
        };
        // The order is reversed here: the ended handler can still read the last gesture state, and
        // only then is each state set back.
        auto ended = [drag](const DragValue& value) {
            if (drag.ended) drag.ended(value);
            for (auto& reset : drag.resets) reset();
        };
        return n.onDrag(changed, ended, drag.minimumDistance);
    };
}

NodeModifier simultaneousGesture(DragGesture drag) {
    auto apply = gesture(std::move(drag));
    return [apply](const Node& n) { return apply(n).recordModifier("simultaneousGesture", {{"gesture", "drag"}}); };
}

NodeModifier pullsDownToClose() {
    return [](const Node& n) { return n.recordModifier("pullsDownToClose"); };
}

NodeModifier contentShape(const Node& shape) {
    return [shape](const Node& n) { return n.recordModifier("contentShape", shapeArgs("shape", shape)); };
}

namespace {
// The switch has no default case, which lets a compiler warn when a new enumerator lacks a name;
// the last return serves values outside the enumerators.
std::string describe(ScrollDismissesKeyboardMode mode) {
    switch (mode) {
        case ScrollDismissesKeyboardMode::automatic: return "automatic";
        case ScrollDismissesKeyboardMode::immediately: return "immediately";
        case ScrollDismissesKeyboardMode::interactively: return "interactively";
        case ScrollDismissesKeyboardMode::never: return "never";
    }
    return "automatic";
}
std::string describe(ListStyle style) {
    switch (style) {
        case ListStyle::automatic: return "automatic";
        case ListStyle::plain: return "plain";
        case ListStyle::grouped: return "grouped";
        case ListStyle::insetGrouped: return "insetGrouped";
        case ListStyle::sidebar: return "sidebar";
    }
    return "automatic";
}
std::string describe(NavigationViewStyle style) {
    switch (style) {
        case NavigationViewStyle::automatic: return "automatic";
        case NavigationViewStyle::stack: return "stack";
        case NavigationViewStyle::columns: return "columns";
    }
    return "automatic";
}
}  // namespace

NodeModifier scrollDismissesKeyboard(ScrollDismissesKeyboardMode mode) {
    return [mode](const Node& n) {
        return n.recordModifier("scrollDismissesKeyboard", {{"mode", describe(mode)}})
            .environmentValue<ScrollDismissesKeyboardKey>(mode);
    };
}

NodeModifier unredacted() {
    return [](const Node& n) {
        // Node::redacted looks this record up by name, so the two strings must stay equal. The
        // environment change clears the reasons handed down from above.
        return n.recordModifier("unredacted").environment([](EnvironmentValues& env) { env.redactionReasons = {}; });
    };
}

NodeModifier labelsHidden() {
    return [](const Node& n) { return n.recordModifier("labelsHidden").environmentValue<LabelsHiddenKey>(true); };
}

NodeModifier accentColor(const Color& color) {
    return [color](const Node& n) { return n.tint(color).recordModifier("accentColor", {{"color", color.name}}); };
}

NodeModifier listStyle(ListStyle style) {
    return [style](const Node& n) {
        return n.recordModifier("listStyle", {{"style", describe(style)}}).environmentValue<ListStyleKey>(style);
    };
}

NodeModifier listRowInsets(std::optional<EdgeInsets> insets) {
    return [insets](const Node& n) {
        // Missing insets are recorded rather than skipped, so this newer record is the one
        // Node::modifier finds after an earlier call with numbers.
        if (!insets) return n.recordModifier("listRowInsets", {{"insets", "default"}});
        return n.recordModifier("listRowInsets", {{"top", formatNumber(insets->top)},
                                                  {"leading", formatNumber(insets->leading)},
                                                  {"bottom", formatNumber(insets->bottom)},
                                                  {"trailing", formatNumber(insets->trailing)}});
    };
}

NodeModifier defaultMinListRowHeight(double height) {
    return [height](const Node& n) {
        return n.recordModifier("defaultMinListRowHeight", {{"height", formatNumber(height)}})
            .environmentValue<DefaultMinListRowHeightKey>(height);
    };
}

NodeModifier navigationViewStyle(NavigationViewStyle style) {
    return [style](const Node& n) { return n.recordModifier("navigationViewStyle", {{"style", describe(style)}}); };
}

namespace {
// The menu's state lives in the modifier, kept with the content's identity.
struct ContextMenuModifier {
    std::vector<Node> items;
    State<bool> isOpen{false};

    Node body(const Node& content) const {
        auto open = isOpen;
        // Node keeps a single long-press action, so this one takes the place of the content's own.
        Node base = content.onLongPressGesture([open] { open.set(true); });
        std::vector<Node> shown;
        if (*isOpen) {
            for (auto& item : items) {
                // The action is wrapped on a copy, leaving the stored item unwrapped for the next
                // render. An item without an action is shown too but does not close the menu.
                Node entry = item.mutableCopy();
                if (auto action = entry.data().action) {
                    entry.edit().action = [open, action] {
                        // The menu is closed first, so the item's action already runs with the
                        // state set to false.
                        open.set(false);
                        action();
                    };
                }
                shown.push_back(entry);
            }
        }
        // The second group is present, though empty, while the menu is closed, so the tree keeps
        // its shape. The count covers all items either way: three items in a closed menu give
        // items: 3, open: false.
        return Group({base, Group(std::move(shown)).recordModifier("contextMenuItems")})
            .recordModifier("contextMenu", {{"items", std::to_string(items.size())}, {"open", *isOpen ? "true" : "false"}});
    }
};
}  // namespace

NodeModifier contextMenu(std::vector<Node> items) {
    return [items](const Node& content) { return content.apply(modifier(ContextMenuModifier{items, false})); };
}

}  // namespace views
