// The elements the driver finds on screen: what each one is, says and holds, and whether a
// person can use it.
#include <algorithm>
#include <functional>

#include "platform/ui/SystemTexts.h"
#include "platform/views/Driver.h"
#include "platform/views/DriverSupport.h"
#include "platform/views/Localizer.h"
#include "platform/views/UIKitElements.h"

namespace views {

namespace {

// Gathers the visible text under a node, depth first. Empty parts are skipped before a separator
// is added, so no double spaces arise: a stack of "Save", an image and "all" reads "Save all",
// while a TextConcat of the same two texts reads "Saveall". A hidden node hides everything below
// it.
std::string nodeText(const Node& node) {
    const auto& d = node.data();
    if (d.hidden) return "";
    if (d.kind == "Text") return d.verbatim ? d.text : localized(d.text);
    // A field reads as its placeholder here; what was typed comes from value(). The field pointer
    // is used unchecked, so a node of these three kinds must carry one.
    if (d.kind == "TextField" || d.kind == "SecureField" || d.kind == "TextEditor")
        return d.field->verbatimPlaceholder ? d.field->placeholder : localized(d.field->placeholder);
    if (d.kind == "Picker") return localized(d.text);
    std::string out;
    for (auto& child : d.children) {
        // Images stay out of the joined text. text() and name() turn to them only when no words
        // were found, so an icon beside a title does not change what the button is called.
        if (child.data().kind == "Image" || child.data().kind == "AsyncImage") continue;
        auto t = nodeText(child);
        if (t.empty()) continue;
        if (!out.empty()) out += d.kind == "TextConcat" ? "" : " ";
        out += t;
    }
    return out;
}

// The node's own identifier wins over any below it; otherwise the first one met in depth-first
// order is taken.
std::string firstIdentifier(const Node& node) {
    if (!node.data().identifier.empty()) return node.data().identifier;
    for (auto& c : node.children()) {
        auto id = firstIdentifier(c);
        if (!id.empty()) return id;
    }
    return "";
}

std::string firstImage(const Node& node) {
    // An icon button reads as its image's accessibility label, else the image's name.
    if (node.data().kind == "Image") return node.data().label.empty() ? node.data().text : node.data().label;
    for (auto& c : node.children()) {
        auto name = firstImage(c);
        if (!name.empty()) return name;
    }
    return "";
}

}  // namespace

// Compares what the elements stand for, not what they show, so an element found again after its
// text or state changed still matches. Elements of different sources never match.
bool Element::sameAs(const Element& b) const {
    const Element& a = *this;
    if (a.source != b.source) return false;
    switch (a.source) {
        case Element::Source::node: return a.host == b.host && a.node.data().identity == b.node.data().identity;
        case Element::Source::barButton: return a.barItem == b.barItem;
        case Element::Source::backButton: return a.navigation == b.navigation;
        case Element::Source::tabItem: return a.tabItem == b.tabItem;
        case Element::Source::alertAction: return a.alertAction == b.alertAction;
        // A system button has no object of its own, so its controller and its English key identify
        // it together, whatever language it is shown in.
        case Element::Source::systemButton: return a.controller == b.controller && a.systemButton == b.systemButton;
        case Element::Source::label: return a.view == b.view;
        case Element::Source::uikit: return uikitSameAs(a, b);
    }
    return false;
}

std::string Element::kind() const {
    switch (source) {
        // A component's type name takes precedence over the node's kind. The checks in this file
        // against kControls read the node data's kind instead, so this result must not be swapped
        // in for it.
        case Source::node: return node.data().component ? node.data().component->typeName() : node.kind();
        case Source::barButton: return "BarButton";
        case Source::backButton: return "BackButton";
        case Source::tabItem: return "TabItem";
        case Source::alertAction: return "AlertAction";
        case Source::systemButton: return "SystemButton";
        case Source::label: return "Label";
        case Source::uikit: return uikitKind(*this);
    }
    return "";
}

std::string Element::text() const {
    switch (source) {
        case Source::node: {
            const auto& d = node.data();
            // An image's name is returned raw here; name() is what turns it into words.
            if (d.kind == "Image" || d.kind == "AsyncImage") return d.label.empty() ? d.text : d.label;
            auto t = nodeText(node);
            // Shown text comes first, then the accessibility label, then an image inside, so the
            // label speaks only for a node without words. name() ranks a control's label above its
            // text.
            if (t.empty() && !d.label.empty()) return d.label;
            if (t.empty()) {
                auto image = firstImage(node);
                if (!image.empty()) return image;
            }
            return t;
        }
        case Source::barButton:
            if (!barItem->title.empty()) return barItem->title;
            return barItem->imageName;
        case Source::backButton: {
            auto stack = navigation->viewControllers();
            // The title belongs to the controller one below the top: with two on the stack, index
            // 0. The size check also keeps the unsigned subtraction from wrapping on a shorter
            // stack.
            std::string title = stack.size() >= 2 ? stack[stack.size() - 2]->navigationItem().backButtonTitle : "";
            return title.empty() ? ui::systemText("Back") : title;
        }
        case Source::tabItem: return tabItem->title;
        case Source::alertAction: return alertAction->title;
        case Source::systemButton: return ui::systemText(systemButton);
        case Source::label: {
            auto label = std::dynamic_pointer_cast<ui::UILabel>(view);
            return label ? label->displayedText() : "";
        }
        case Source::uikit: return uikitText(*this);
    }
    return "";
}

std::string inWords(const std::string& identifier) {
    std::string out;
    for (char c : identifier) {
        const char w = c == '_' || c == '-' ? ' ' : c;
        // Drops a blank at the start or after another blank, real spaces included, so at most one
        // is left at the end for the loop below to remove. "__save--job_" becomes "save job";
        // letter case is kept.
        if (w == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += w;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

namespace {
// Gives only a written label, never the image's name, so that name() can try an identifier in
// between. An image without a label does not end the search; its siblings are still looked at.
std::string firstImageLabel(const Node& node) {
    if (node.data().hidden) return "";
    if (node.data().kind == "Image" || node.data().kind == "AsyncImage") return node.data().label;
    for (auto& c : node.children()) {
        auto label = firstImageLabel(c);
        if (!label.empty()) return label;
    }
    return "";
}
}  // namespace

namespace {
// The first text a person reads inside a node (a card's title).
std::string firstText(const Node& node) {
    const auto& d = node.data();
    if (d.hidden || d.effectiveRedacted) return "";
    // These kinds are read whole, so a title put together from several pieces is not cut after the
    // first one.
    if (d.kind == "Text" || d.kind == "TextConcat" || d.kind == "Label") return nodeText(node);
    // Only the first child is searched, so a text in a later child of a Background never becomes
    // the title.
    if (d.kind == "Background") return d.children.empty() ? "" : firstText(d.children[0]);
    for (auto& c : node.children()) {
        if (auto text = firstText(c); !text.empty()) return text;
    }
    return "";
}

bool hasTrait(const NodeData& d, const char* trait) {
    return std::find(d.traits.begin(), d.traits.end(), trait) != d.traits.end();
}

// The text a view marks as its heading (a card's title beside its dates), if any.
std::string headingText(const Node& node) {
    // The first marked node with text wins, in depth-first order, and is read whole. One that
    // reads empty lets the search go on to the next sibling.
    const auto& d = node.data();
    if (d.hidden || d.effectiveRedacted) return "";
    if (hasTrait(d, "isHeader")) return nodeText(node);
    for (auto& c : node.children()) {
        if (auto text = headingText(c); !text.empty()) return text;
    }
    return "";
}

// What a card is called: its heading, else its first text.
std::string cardTitle(const Node& node) {
    if (auto heading = headingText(node); !heading.empty()) return heading;
    return firstText(node);
}
}  // namespace

bool detail::readsAsCard(const Node& node) {
    const auto& d = node.data();
    // A button with its own label is already named by it, so it is not read as a card.
    if (d.kind != "Button" || !d.label.empty()) return false;
    std::function<bool(const Node&)> stacked = [&](const Node& n) {
        const auto& nd = n.data();
        if (nd.hidden) return false;
        if (nd.kind == "VStack" || nd.kind == "LazyVStack") {
            // Counts direct children that show text: a title, an image and a date make two rows
            // and so a card, while an icon above one caption makes one and does not.
            const auto rows = std::count_if(nd.children.begin(), nd.children.end(),
                                            [](const Node& c) { return !nodeText(c).empty(); });
            if (rows >= 2) return true;
        }
        // Nested controls are not entered at this step, since the rows they show are their own and
        // would make a plain outer button look like a card.
        return std::any_of(nd.children.begin(), nd.children.end(),
                           [&](const Node& c) { return !isOneOf(c.data().kind, kControls) && stacked(c); });
    };
    return std::any_of(d.children.begin(), d.children.end(), stacked);
}

std::string detail::gestureAreaName(const Node& node) {
    const auto& d = node.data();
    if (!d.label.empty()) return d.label;
    // A tap opens what the area shows, named by its title; a drag alone moves it.
    if (d.action) {
        // With no text to name it, an area that also takes a drag falls through to the drag's
        // name, and another one to its identifier.
        if (auto text = cardTitle(node); !text.empty()) return text;
    }
    if (d.dragChanged || d.dragEnded) return detail::pullsDownToClose(node) ? "pull down to close" : "swipe";
    // Finds text only for an area without a tap action, such as one with just a long press; with
    // an action, cardTitle has already looked for this same text.
    if (auto text = firstText(node); !text.empty()) return text;
    if (auto id = firstIdentifier(node); !id.empty()) return inWords(id);
    return d.longPress && !d.action ? "press" : "tap";
}

std::string Element::name() const {
    switch (source) {
        case Source::node: {
            const auto& d = node.data();
            if (d.kind == "Image" || d.kind == "AsyncImage") return d.label.empty() ? inWords(d.text) : d.label;
            // A control's own accessibility label is what a screen reader says for it, whatever it shows.
            if (!d.label.empty() && detail::isOneOf(d.kind, detail::kControls)) return d.label;
            // Must come before the plain text below, which joins everything shown: a tappable card
            // with "Berlin" over "3 jobs" is named "Berlin", not "Berlin 3 jobs".
            if (detail::hasGesture(d)) return detail::gestureAreaName(node);
            // A button drawn as a card reads as its title, as a card that opens on a tap does.
            if (detail::readsAsCard(node)) {
                if (auto title = cardTitle(node); !title.empty()) return title;
            }
            if (auto t = nodeText(node); !t.empty()) return t;
            // Reached only by nodes that are neither controls nor gesture areas, as a label on
            // those has been returned above.
            if (!d.label.empty()) return d.label;
            if (auto label = firstImageLabel(node); !label.empty()) return label;
            // An identifier says more about the control than its picture does: with the identifier
            // "close_button" and an unlabelled image "ic_x", the name is "close button".
            if (auto id = firstIdentifier(node); !id.empty()) return inWords(id);
            return inWords(firstImage(node));
        }
        case Source::barButton:
            if (!barItem->title.empty()) return barItem->title;
            // Differs from text(), which goes straight from the title to the raw image name.
            if (!barItem->accessibilityIdentifier.empty()) return inWords(barItem->accessibilityIdentifier);
            return inWords(barItem->imageName);
        default: return text();
    }
}

std::string Element::identifier() const {
    switch (source) {
        // An interactive element answers to the first identifier found inside it; any other node
        // only to its own, so a plain container does not claim its child's. As isInteractive() is
        // false under a backdrop, a covered button does not borrow one either.
        case Source::node: return isInteractive() ? firstIdentifier(node) : node.identifier();
        case Source::barButton: return barItem->accessibilityIdentifier;
        case Source::tabItem: return tabItem->accessibilityIdentifier;
        case Source::alertAction: return alertAction->accessibilityIdentifier;
        case Source::label: return view->accessibilityIdentifier;
        case Source::uikit: return uikitIdentifier(*this);
        default: return "";
    }
}

std::string Element::value() const {
    if (source == Source::uikit) return uikitValue(*this);
    if (source != Source::node) return "";
    const auto& d = node.data();
    // The text as held, a SecureField's included; masking it for the screen is left to
    // detail::masked.
    if (d.field) return d.field->text.get();
    if (d.toggle) return d.toggle->get() ? "on" : "off";
    if (d.picker) {
        auto selected = d.picker->selected();
        // Turns the chosen tag into its option's localized label. A tag that matches no option is
        // returned as it is.
        for (auto& [tag, label] : d.picker->options) {
            if (tag == selected) return localized(label);
        }
        return selected;
    }
    if (d.tabSelection) return d.tabSelection->selected();
    if (d.progress) return formatNumber(*d.progress);
    return d.value;
}

bool Element::isEnabled() const {
    switch (source) {
        case Source::node: return !node.data().effectiveDisabled;
        case Source::barButton: return barItem->isEnabled;
        case Source::tabItem: return tabItem->isEnabled;
        case Source::alertAction: return alertAction->isEnabled;
        case Source::uikit: return uikitEnabled(*this);
        // Back buttons, system buttons and labels carry no enabled state here, so they count as
        // enabled.
        default: return true;
    }
}

bool Element::isHidden() const { return source == Source::node && node.data().hidden; }

namespace {
bool hasSelectedTrait(const NodeData& d) {
    return std::find(d.traits.begin(), d.traits.end(), "isSelected") != d.traits.end();
}
// A control is one element with what it shows: a trait set on its look (a check mark row's
// style) is the control's. A control nested inside keeps its own.
bool selectedWithin(const Node& node) {
    for (auto& c : node.children()) {
        const auto& d = c.data();
        if (d.hidden || detail::isOneOf(d.kind, detail::kControls) || detail::hasGesture(d)) continue;
        if (hasSelectedTrait(d) || selectedWithin(c)) return true;
    }
    return false;
}
}  // namespace

bool Element::isSelected() const {
    if (source == Source::tabItem) return tabBar->selectedItem == tabItem;
    if (source == Source::node) {
        const auto& d = node.data();
        if (hasSelectedTrait(d)) return true;
        // Only a control or gesture area takes over a trait from inside: a button around a stack
        // marked isSelected is selected, a plain stack around that button is not.
        return (detail::isOneOf(d.kind, detail::kControls) || detail::hasGesture(d)) && selectedWithin(node);
    }
    return false;
}

bool Element::isInteractive() const {
    // Tested before the source is looked at, so being covered rules out every kind of element, bar
    // and system buttons too.
    if (source == Source::label || covered) return false;
    if (source == Source::uikit) return uikitInteractive(*this);
    // Bar, tab, alert and system buttons count as interactive even when disabled; callers ask
    // isEnabled() separately.
    if (source != Source::node) return true;
    const auto& d = node.data();
    // A TabView is accepted by name because it is not among kControls.
    return detail::isOneOf(d.kind, detail::kControls) || detail::hasGesture(d) || d.kind == "TabView";
}

bool Element::isFocused() const {
    if (source == Source::uikit) return uikitFocused(*this);
    // Focus is kept by the host under the node's identity, so a node without a host is never
    // focused.
    return source == Source::node && host && host->isFocused(node.data().identity);
}

bool Element::isRedacted() const { return source == Source::node && node.data().effectiveRedacted; }

}  // namespace views
