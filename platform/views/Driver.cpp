#include "platform/views/Driver.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "platform/dispatch/MainQueue.h"
#include "platform/extension/UTType.h"
#include "platform/ui/UIApplication.h"
#include "platform/views/HostingController.h"
#include "platform/views/Localizer.h"
#include "platform/views/UIKitElements.h"

namespace views {

namespace {

const std::vector<std::string> kControls = {"Button", "NavigationLink", "Toggle", "TextField", "SecureField",
                                            "TextEditor", "Picker", "Menu"};
const std::vector<std::string> kLeaves = {"Text", "TextConcat", "Image", "AsyncImage", "Divider", "ProgressView",
                                          "ActivityIndicator", "Representable", "Label"};

bool isOneOf(const std::string& kind, const std::vector<std::string>& kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

std::string nodeText(const Node& node) {
    const auto& d = node.data();
    if (d.hidden) return "";
    if (d.kind == "Text") return d.verbatim ? d.text : localized(d.text);
    if (d.kind == "TextField" || d.kind == "SecureField" || d.kind == "TextEditor")
        return d.field->verbatimPlaceholder ? d.field->placeholder : localized(d.field->placeholder);
    if (d.kind == "Picker") return localized(d.text);
    std::string out;
    for (auto& child : d.children) {
        if (child.data().kind == "Image" || child.data().kind == "AsyncImage") continue;
        auto t = nodeText(child);
        if (t.empty()) continue;
        if (!out.empty()) out += d.kind == "TextConcat" ? "" : " ";
        out += t;
    }
    return out;
}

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

bool hasGesture(const NodeData& d) {
    return !isOneOf(d.kind, kControls) && (d.action || d.dragChanged || d.dragEnded || d.longPress);
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string describeItem(const std::any& item, ui::UIActivityViewController* sheet = nullptr) {
    if (auto s = std::any_cast<std::string>(&item)) return *s;
    if (auto u = std::any_cast<foundation::URL>(&item)) return u->absoluteString();
    // An item source shows what it hands the sheet as its placeholder.
    if (auto source = std::any_cast<std::shared_ptr<ui::UIActivityItemSource>>(&item); source && *source && sheet) {
        return describeItem((*source)->activityViewControllerPlaceholderItem(*sheet));
    }
    return "item";
}

void collectNodes(const Node& node, const std::shared_ptr<Host>& host, std::vector<Element>& out, bool inBar,
                  bool covered = false);

// A colour, gradient or plain shape layered over its siblings fills their space and takes the
// touches meant for them, unless it is sized, see-through or lets touches through.
bool isBackdrop(const Node& node) {
    static const std::vector<std::string> fills = {"Color", "Rectangle", "RoundedRectangle", "LinearGradient", "RadialGradient"};
    const auto& d = node.data();
    if (!isOneOf(d.kind, fills) || d.hidden || !d.hitTesting) return false;
    if (d.kind == "Color" && (d.text == "clear" || d.text.ends_with(" opacity 0"))) return false;
    for (auto& m : d.modifiers) {
        if (m.name == "opacity" && m.number("value") == 0) return false;
        // An outline (a field's border) takes touches on its line only, not over what it frames.
        if (m.name == "stroke" || m.name == "strokeBorder") return false;
        if (m.name == "frame") {
            auto sized = [&](const char* key) {
                auto v = m.arg(key);
                return !v.empty() && v != "nil";
            };
            if (sized("width") || sized("height")) return false;
        }
    }
    return true;
}

void collectController(const std::shared_ptr<ui::UIViewController>& controller, Layer& layer);

void collectNodes(const Node& node, const std::shared_ptr<Host>& host, std::vector<Element>& out, bool inBar,
                  bool covered) {
    const auto& d = node.data();
    if (d.hidden || d.kind == "Empty" || d.kind == "Spacer") return;
    auto element = [&] {
        Element e;
        e.node = node;
        e.host = host;
        e.inBar = inBar;
        e.covered = covered;
        return e;
    };
    if (isOneOf(d.kind, kControls)) {
        out.push_back(element());
        if (d.kind == "Menu") {
            for (size_t i = 1; i < d.children.size(); ++i) collectNodes(d.children[i], host, out, inBar, covered);
        }
        return;
    }
    if (d.kind == "Representable") {
        auto controller = host->representedController(d.identity);
        if (auto hosting = std::dynamic_pointer_cast<UIHostingController>(controller)) {
            collectNodes(hosting->host()->tree(), hosting->host(), out, inBar, covered);
        } else {
            const size_t before = out.size();
            if (controller) {
                walkUIKitView(controller->view(), {[&](const Element& e) { out.push_back(e); }, nullptr, true}, true);
            }
            if (out.size() == before) out.push_back(element());
        }
        return;
    }
    if (isOneOf(d.kind, kLeaves) || d.kind == "TabView" || hasGesture(d) || (!d.identifier.empty() && !d.component)) {
        out.push_back(element());
    }
    if (d.kind == "TextConcat" || d.kind == "Label") return;
    if (d.kind == "Background") {
        if (!d.children.empty()) collectNodes(d.children[0], host, out, inBar, covered);
        return;
    }
    const bool layered = d.kind == "ZStack" || d.kind == "Overlay";
    // In layers, what comes later (or has a higher z-index) lies on top.
    auto zIndex = [](const Node& n) {
        auto m = n.modifier("zIndex");
        return m ? m->number("value").value_or(0) : 0.0;
    };
    for (size_t i = 0; i < d.children.size(); ++i) {
        bool under = covered;
        for (size_t j = 0; layered && !under && j < d.children.size(); ++j) {
            if (j == i) continue;
            double zi = zIndex(d.children[i]), zj = zIndex(d.children[j]);
            bool above = zj > zi || (zj == zi && j > i);
            under = above && isBackdrop(d.children[j]);
        }
        collectNodes(d.children[i], host, out, inBar, under);
    }
}

void collectHosting(const std::shared_ptr<UIHostingController>& hosting, Layer& layer) {
    auto host = hosting->host();
    collectNodes(host->tree(), host, layer.content, false);
}

void collectBar(const std::shared_ptr<ui::UINavigationController>& nav, Layer& layer) {
    auto top = nav->topViewController();
    layer.barShown = !nav->isNavigationBarHidden();
    if (!layer.barShown || !top) return;
    if (nav->showsBackButton()) {
        Element back;
        back.source = Element::Source::backButton;
        back.navigation = nav;
        back.inBar = true;
        layer.bar.push_back(back);
    }
    auto& item = top->navigationItem();
    std::shared_ptr<Host> host;
    if (auto hosting = std::dynamic_pointer_cast<UIHostingController>(top)) host = hosting->host();
    auto addItems = [&](const std::vector<std::shared_ptr<ui::UIBarButtonItem>>& items) {
        for (auto& barItem : items) {
            Element e;
            e.source = Element::Source::barButton;
            e.barItem = barItem;
            e.inBar = true;
            layer.bar.push_back(e);
        }
    };
    auto addToolbar = [&](ToolbarPlacement::Value placement) {
        if (!host) return;
        host->tree();
        for (auto& entry : host->toolbar()) {
            if (entry.placement == placement) collectNodes(entry.node, host, layer.bar, true);
        }
    };
    addItems(item.leftBarButtonItems);
    addToolbar(ToolbarPlacement::leading);
    addToolbar(ToolbarPlacement::cancellationAction);
    addToolbar(ToolbarPlacement::principal);
    addToolbar(ToolbarPlacement::trailing);
    addToolbar(ToolbarPlacement::confirmationAction);
    addItems(item.rightBarButtonItems);
    if (!item.title.empty()) layer.title = item.title;
    else if (!top->title.empty()) layer.title = top->title;
}

// The controller's own views, its root view included (it may list items itself); a controller
// whose root view sits among them (a child, or hosted content placed as a plain subview) is
// collected where it sits.
void collectViews(const std::shared_ptr<ui::UIView>& view, Layer& layer,
                  std::vector<const ui::UIViewController*>& seen) {
    walkUIKitView(view,
                  {[&](const Element& e) {
                       (e.source == Element::Source::tabItem ? layer.tabs : layer.content).push_back(e);
                   },
                   [&](const std::shared_ptr<ui::UIViewController>& c) {
                       seen.push_back(c.get());
                       collectController(c, layer);
                   },
                   true},
                  true);
}

void addSystemButton(Layer& layer, const std::shared_ptr<ui::UIViewController>& controller, std::string title) {
    Element e;
    e.source = Element::Source::systemButton;
    e.controller = controller;
    e.systemButton = std::move(title);
    layer.content.push_back(e);
}

void addLabel(Layer& layer, std::string text) {
    auto label = std::make_shared<ui::UILabel>();
    label->text = std::move(text);
    Element e;
    e.source = Element::Source::label;
    e.view = label;
    layer.content.push_back(e);
}

// The mail composer among the controllers a hosted screen represents, if any.
std::shared_ptr<ui::MFMailComposeViewController> representedMail(const std::shared_ptr<UIHostingController>& hosting) {
    auto host = hosting->host();
    std::shared_ptr<ui::MFMailComposeViewController> found;
    std::function<void(const Node&)> visit = [&](const Node& node) {
        if (found) return;
        const auto& d = node.data();
        if (d.kind == "Representable") {
            found = std::dynamic_pointer_cast<ui::MFMailComposeViewController>(host->representedController(d.identity));
            return;
        }
        for (const auto& child : d.children) visit(child);
    };
    visit(host->tree());
    return found;
}

void collectController(const std::shared_ptr<ui::UIViewController>& controller, Layer& layer) {
    if (!controller) return;
    if (auto nav = std::dynamic_pointer_cast<ui::UINavigationController>(controller)) {
        collectBar(nav, layer);
        collectController(nav->topViewController(), layer);
        return;
    }
    if (auto hosting = std::dynamic_pointer_cast<UIHostingController>(controller)) {
        collectHosting(hosting, layer);
        for (auto& child : hosting->children()) {
            if (child->isVisible()) collectController(child, layer);
        }
        // A mail composer a screen wraps in a sheet reads as the composer itself.
        if (auto mail = representedMail(hosting)) collectController(mail, layer);
        return;
    }
    if (auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(controller)) {
        layer.heading = alert->preferredStyle() == ui::UIAlertController::Style::alert ? "alert" : "action sheet";
        layer.title = alert->title;
        layer.message = alert->message;
        for (auto& action : alert->actions()) {
            Element e;
            e.source = Element::Source::alertAction;
            e.alert = alert;
            e.alertAction = action;
            layer.content.push_back(e);
        }
        return;
    }
    if (auto share = std::dynamic_pointer_cast<ui::UIActivityViewController>(controller)) {
        layer.heading = "share sheet";
        for (auto& item : share->activityItems()) addLabel(layer, "share: " + describeItem(item, share.get()));
        addSystemButton(layer, controller, "Close");
        return;
    }
    if (auto browser = std::dynamic_pointer_cast<ui::SFSafariViewController>(controller)) {
        layer.heading = "browser";
        addLabel(layer, browser->url().absoluteString());
        // The page itself, when a web view shows it: read, followed and filled like any view.
        if (auto page = browser->contentView()) {
            std::vector<const ui::UIViewController*> seen;
            collectViews(page, layer, seen);
        }
        addSystemButton(layer, controller, "Done");
        return;
    }
    if (auto mail = std::dynamic_pointer_cast<ui::MFMailComposeViewController>(controller)) {
        layer.heading = "mail";
        std::string to;
        for (auto& r : mail->toRecipients) to += (to.empty() ? "" : ", ") + r;
        addLabel(layer, "To: " + to);
        addLabel(layer, "Subject: " + mail->subject);
        addLabel(layer, mail->messageBody);
        for (auto& a : mail->attachments) addLabel(layer, "Attachment: " + a.fileName + " (" + a.mimeType + ")");
        addSystemButton(layer, controller, "Cancel");
        addSystemButton(layer, controller, "Send");
        return;
    }
    if (auto picker = std::dynamic_pointer_cast<ui::UIDocumentPickerViewController>(controller)) {
        layer.heading = "document picker";
        for (const auto& line : Driver::documentPickerLines(*picker)) addLabel(layer, line);
        addSystemButton(layer, controller, "Cancel");
        return;
    }
    std::vector<const ui::UIViewController*> seen;
    collectViews(controller->view(), layer, seen);
    for (auto& child : controller->children()) {
        if (child->isVisible() && std::find(seen.begin(), seen.end(), child.get()) == seen.end())
            collectController(child, layer);
    }
}

}  // namespace

bool Element::sameAs(const Element& b) const {
    const Element& a = *this;
    if (a.source != b.source) return false;
    switch (a.source) {
        case Element::Source::node: return a.host == b.host && a.node.data().identity == b.node.data().identity;
        case Element::Source::barButton: return a.barItem == b.barItem;
        case Element::Source::backButton: return a.navigation == b.navigation;
        case Element::Source::tabItem: return a.tabItem == b.tabItem;
        case Element::Source::alertAction: return a.alertAction == b.alertAction;
        case Element::Source::systemButton: return a.controller == b.controller && a.systemButton == b.systemButton;
        case Element::Source::label: return a.view == b.view;
        case Element::Source::uikit: return uikitSameAs(a, b);
    }
    return false;
}

// ---- Element

std::string Element::kind() const {
    switch (source) {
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
            if (d.kind == "Image" || d.kind == "AsyncImage") return d.label.empty() ? d.text : d.label;
            auto t = nodeText(node);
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
            std::string title = stack.size() >= 2 ? stack[stack.size() - 2]->navigationItem().backButtonTitle : "";
            return title.empty() ? "Back" : title;
        }
        case Source::tabItem: return tabItem->title;
        case Source::alertAction: return alertAction->title;
        case Source::systemButton: return systemButton;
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
        if (w == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += w;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

namespace {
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

std::string Element::name() const {
    switch (source) {
        case Source::node: {
            const auto& d = node.data();
            if (d.kind == "Image" || d.kind == "AsyncImage") return d.label.empty() ? inWords(d.text) : d.label;
            // A control's own accessibility label is what a screen reader says for it, whatever it shows.
            if (!d.label.empty() && (isOneOf(d.kind, kControls) || hasGesture(d))) return d.label;
            if (auto t = nodeText(node); !t.empty()) return t;
            if (!d.label.empty()) return d.label;
            if (auto label = firstImageLabel(node); !label.empty()) return label;
            if (auto id = firstIdentifier(node); !id.empty()) return inWords(id);
            return inWords(firstImage(node));
        }
        case Source::barButton:
            if (!barItem->title.empty()) return barItem->title;
            if (!barItem->accessibilityIdentifier.empty()) return inWords(barItem->accessibilityIdentifier);
            return inWords(barItem->imageName);
        default: return text();
    }
}

std::string Element::identifier() const {
    switch (source) {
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
    if (d.field) return d.field->text.get();
    if (d.toggle) return d.toggle->get() ? "on" : "off";
    if (d.picker) {
        auto selected = d.picker->selected();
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
        if (d.hidden || isOneOf(d.kind, kControls) || hasGesture(d)) continue;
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
        return (isOneOf(d.kind, kControls) || hasGesture(d)) && selectedWithin(node);
    }
    return false;
}

bool Element::isInteractive() const {
    if (source == Source::label || covered) return false;
    if (source == Source::uikit) return uikitInteractive(*this);
    if (source != Source::node) return true;
    const auto& d = node.data();
    return isOneOf(d.kind, kControls) || hasGesture(d) || d.kind == "TabView";
}

bool Element::isFocused() const {
    if (source == Source::uikit) return uikitFocused(*this);
    return source == Source::node && host && host->isFocused(node.data().identity);
}

bool Element::isRedacted() const { return source == Source::node && node.data().effectiveRedacted; }

// ---- Driver

Driver::Driver(std::shared_ptr<ui::UIWindow> window) : window_(window) {}

std::shared_ptr<ui::UIWindow> Driver::window() const {
    if (auto w = window_.lock()) return w;
    return ui::UIApplication::shared().keyWindow();
}

std::shared_ptr<ui::UIViewController> Driver::topController() const {
    auto w = window();
    return w ? w->topViewController() : nullptr;
}

std::vector<Layer> Driver::layers() const {
    std::vector<Layer> out;
    auto w = window();
    if (!w) return out;
    auto controller = w->rootViewController();
    bool first = true;
    while (controller) {
        Layer layer;
        layer.controller = controller;
        if (!first) {
            switch (controller->modalPresentationStyle) {
                case ui::UIModalPresentationStyle::fullScreen: layer.heading = "full screen"; break;
                case ui::UIModalPresentationStyle::popover: layer.heading = "popover"; break;
                default: layer.heading = "sheet"; break;
            }
        }
        collectController(controller, layer);
        out.push_back(std::move(layer));
        controller = controller->presentedViewController();
        first = false;
    }
    return out;
}

Layer Driver::topLayer() const {
    auto all = layers();
    if (all.empty()) throw DriverError("No window on screen");
    return all.back();
}

std::vector<Element> Driver::elements() const {
    auto layer = topLayer();
    std::vector<Element> out = layer.bar;
    out.insert(out.end(), layer.content.begin(), layer.content.end());
    out.insert(out.end(), layer.tabs.begin(), layer.tabs.end());
    return out;
}

std::vector<Element> Driver::interactiveElements() const {
    std::vector<Element> out;
    for (auto& e : elements()) {
        // A loading placeholder (drawn redacted) is one "loading" line on screen, not controls.
        if (e.isInteractive() && !e.isRedacted()) out.push_back(e);
    }
    return out;
}

namespace {
// A container named by an identifier stands for the control inside it, as a custom field or
// button named as a whole is used through its own control.
Element promote(const Element& e) {
    if (e.source != Element::Source::node || e.isInteractive()) return e;
    std::optional<Node> found;
    std::function<void(const Node&)> visit = [&](const Node& n) {
        if (found || n.data().hidden) return;
        if (isOneOf(n.data().kind, kControls) || hasGesture(n.data())) {
            found = n;
            return;
        }
        for (auto& c : n.children()) visit(c);
    };
    for (auto& c : e.node.children()) visit(c);
    if (!found) return e;
    Element inner = e;
    inner.node = *found;
    return inner;
}
}  // namespace

std::optional<Element> Driver::find(const std::string& identifier) const {
    for (auto& e : elements()) {
        if (!identifier.empty() && e.identifier() == identifier) return promote(e);
    }
    return std::nullopt;
}

std::optional<Element> Driver::findText(const std::string& text) const {
    auto all = elements();
    // Exact text first, interactive elements before plain texts; then the label; then a part.
    for (bool interactiveOnly : {true, false}) {
        for (auto& e : all) {
            if (interactiveOnly && !e.isInteractive()) continue;
            if (e.text() == text) return e;
        }
    }
    for (auto& e : all) {
        if (e.source == Element::Source::node &&
            (e.node.data().label == text || (e.node.data().kind == "Text" && e.node.text() == text)))
            return e;
    }
    for (auto& e : all) {
        if (e.isInteractive() && e.name() == text) return e;
    }
    // The identifier in words, as a control without words of its own used to read.
    for (auto& e : all) {
        if (e.isInteractive() && !text.empty() && inWords(e.identifier()) == text) return e;
    }
    for (auto& e : all) {
        if (!text.empty() && e.text().find(text) != std::string::npos) return e;
    }
    return std::nullopt;
}

std::vector<Element> Driver::findKind(const std::string& kind) const {
    std::vector<Element> out;
    for (auto& e : elements()) {
        if (e.kind() == kind) out.push_back(e);
    }
    return out;
}

Element Driver::get(const std::string& target) const {
    if (!target.empty() && std::all_of(target.begin(), target.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        auto numbered = interactiveElements();
        size_t index = std::stoul(target);
        if (index == 0 || index > numbered.size()) {
            throw DriverError("No element numbered " + target + " on screen (" + std::to_string(numbered.size()) +
                              " numbered)");
        }
        return numbered[index - 1];
    }
    if (auto e = find(target)) return *e;
    if (auto e = findText(target)) return *e;
    throw DriverError("Nothing on screen is named \"" + target + "\"");
}

bool Driver::exists(const std::string& target) const {
    try {
        get(target);
        return true;
    } catch (const DriverError&) {
        return false;
    }
}

void Driver::settle() {
    for (int round = 0; round < 1000; ++round) {
        if (dispatch::MainQueue::runUntilIdle() == 0) return;
    }
}

void Driver::advance(double seconds) {
    if (seconds < 0) throw DriverError("Cannot wait a negative time");
    settle();
    if (dispatch::MainQueue::isVirtualClock()) {
        dispatch::MainQueue::advance(seconds);
    } else {
        // In real time, waiting means pumping the main queue for that long.
        dispatch::MainQueue::runUntil([] { return false; }, seconds);
    }
    settle();
}

namespace {
void requireUsable(const Element& e, const std::string& what) {
    if (e.isHidden()) throw DriverError("\"" + e.text() + "\" is hidden");
    if (e.covered) throw DriverError("\"" + e.text() + "\" is covered by a backdrop and cannot be " + what);
    if (!e.isEnabled()) throw DriverError("\"" + e.text() + "\" is disabled and cannot be " + what);
    if (e.source == Element::Source::node && !e.node.data().hitTesting)
        throw DriverError("\"" + e.text() + "\" does not take touches");
}
}  // namespace

void Driver::tap(const Element& e) {
    requireUsable(e, "tapped");
    switch (e.source) {
        case Element::Source::node: {
            const auto& d = e.node.data();
            if (d.kind == "Toggle") {
                d.toggle->set(!d.toggle->get());
            } else if (d.field) {
                e.host->focusField(d.identity);
            } else if (d.kind == "NavigationLink") {
                e.host->activateLink(d.identity);
            } else if (d.action) {
                d.action();
            } else if (d.kind == "Menu") {
                // Opening a menu shows its items, which are already listed.
            } else {
                throw DriverError("\"" + e.text() + "\" (" + e.kind() + ") does nothing when tapped");
            }
            break;
        }
        case Element::Source::barButton:
            if (e.barItem->action) e.barItem->action();
            break;
        case Element::Source::backButton: e.navigation->tapBackButton(); break;
        case Element::Source::tabItem: e.tabBar->userSelect(e.tabItem); break;
        case Element::Source::alertAction: e.alert->select(e.alertAction); break;
        case Element::Source::systemButton: {
            const auto& c = e.controller;
            if (auto share = std::dynamic_pointer_cast<ui::UIActivityViewController>(c)) share->complete(std::nullopt, false);
            else if (auto browser = std::dynamic_pointer_cast<ui::SFSafariViewController>(c)) browser->finish();
            else if (auto mail = std::dynamic_pointer_cast<ui::MFMailComposeViewController>(c))
                mail->finish(e.systemButton == "Send" ? ui::MFMailComposeResult::sent : ui::MFMailComposeResult::cancelled);
            else if (auto picker = std::dynamic_pointer_cast<ui::UIDocumentPickerViewController>(c)) picker->cancel();
            break;
        }
        case Element::Source::label: throw DriverError("\"" + e.text() + "\" does nothing when tapped");
        case Element::Source::uikit: uikitTap(e); break;
    }
    settle();
}

void Driver::longPress(const Element& e) {
    requireUsable(e, "pressed");
    if (e.source != Element::Source::node || !e.node.data().longPress)
        throw DriverError("\"" + e.text() + "\" has no long-press action");
    e.node.data().longPress();
    settle();
}

void Driver::touchDown(const Element& e) {
    requireUsable(e, "pressed");
    if (e.source != Element::Source::node || e.node.kind() != "Button") throw DriverError("\"" + e.text() + "\" is not a button");
    e.host->setPressed(e.node.data().identity, true);
    settle();
}

void Driver::touchUp(const Element& e) {
    if (e.source != Element::Source::node || e.node.kind() != "Button") throw DriverError("\"" + e.text() + "\" is not a button");
    if (!e.host->isPressed(e.node.data().identity)) throw DriverError("\"" + e.text() + "\" is not held down");
    e.host->setPressed(e.node.data().identity, false);
    if (e.node.data().action) e.node.data().action();
    settle();
}

namespace {
const NodeData& fieldData(const Element& e) {
    if (e.source != Element::Source::node || !e.node.data().field)
        throw DriverError("\"" + e.text() + "\" is not a text field");
    return e.node.data();
}
}  // namespace

void Driver::type(const Element& e, const std::string& text) {
    if (e.source == Element::Source::uikit) {
        requireUsable(e, "edited");
        uikitType(e, text);
        settle();
        return;
    }
    const auto& d = fieldData(e);
    requireUsable(e, "edited");
    e.host->focusField(d.identity);
    settle();
    // Each character is one edit, as from the keyboard.
    std::string current = d.field->text.get();
    for (char c : text) {
        current += c;
        d.field->text.set(current);
    }
    settle();
}

void Driver::clear(const Element& e) {
    if (e.source == Element::Source::uikit) {
        requireUsable(e, "edited");
        uikitClear(e);
        settle();
        return;
    }
    const auto& d = fieldData(e);
    requireUsable(e, "edited");
    e.host->focusField(d.identity);
    d.field->text.set("");
    settle();
}

void Driver::submit(const Element& e) {
    if (e.source == Element::Source::uikit) {
        requireUsable(e, "submitted");
        uikitSubmit(e);
        settle();
        return;
    }
    const auto& d = fieldData(e);
    requireUsable(e, "submitted");
    if (d.field->onCommit) d.field->onCommit();
    if (d.submit) d.submit();
    // The return key ends editing.
    e.host->endEditing(d.identity);
    settle();
}

void Driver::sendToBackground() {
    auto& application = ui::UIApplication::shared();
    if (application.applicationState() == ui::UIApplicationState::background) {
        throw DriverError("The app is already in the background");
    }
    application.enterBackground();
    settle();
}

void Driver::bringToForeground() {
    auto& application = ui::UIApplication::shared();
    if (application.applicationState() == ui::UIApplicationState::active) {
        throw DriverError("The app is already in the foreground");
    }
    application.enterForeground();
    application.becomeActive();
    settle();
}

void Driver::endEditing() {
    ui::UIApplication::shared().resignFirstResponder();
    settle();
}

void Driver::toggle(const Element& e) {
    if (e.source != Element::Source::node || !e.node.data().toggle) throw DriverError("\"" + e.text() + "\" is not a toggle");
    tap(e);
}

void Driver::pick(const Element& e, const std::string& option) {
    if (e.source == Element::Source::uikit) {
        requireUsable(e, "changed");
        uikitPick(e, option);
        settle();
        return;
    }
    if (e.source != Element::Source::node || !e.node.data().picker) throw DriverError("\"" + e.text() + "\" is not a picker");
    requireUsable(e, "changed");
    const auto& desc = *e.node.data().picker;
    for (auto& [tag, label] : desc.options) {
        if (tag == option || localized(label) == option || label == option) {
            desc.select(tag);
            settle();
            return;
        }
    }
    std::string options;
    for (auto& [tag, label] : desc.options) options += (options.empty() ? "" : ", ") + localized(label);
    throw DriverError("Picker \"" + e.text() + "\" has no option \"" + option + "\" (options: " + options + ")");
}

void Driver::drag(const Element& e, double dx, double dy) {
    requireUsable(e, "dragged");
    if (e.source != Element::Source::node || (!e.node.data().dragChanged && !e.node.data().dragEnded))
        throw DriverError("\"" + e.text() + "\" cannot be dragged");
    const auto& d = e.node.data();
    // The gesture starts only once the finger has moved its minimum distance; a shorter drag
    // reports nothing at all.
    double minimum = 10;
    if (auto m = e.node.modifier("dragGesture")) minimum = m->number("minimumDistance").value_or(10);
    if (std::hypot(dx, dy) < minimum) {
        settle();
        return;
    }
    CGPoint start{ui::kDefaultScreenSize.width / 2, ui::kDefaultScreenSize.height / 2};
    const int steps = 3;
    for (int i = 1; i <= steps; ++i) {
        double f = static_cast<double>(i) / steps;
        if (std::hypot(dx * f, dy * f) < minimum) continue;
        DragValue v{{dx * f, dy * f}, start, {start.x + dx * f, start.y + dy * f}, {dx * f, dy * f}};
        if (d.dragChanged) d.dragChanged(v);
        settle();
    }
    DragValue end{{dx, dy}, start, {start.x + dx, start.y + dy}, {dx, dy}};
    if (d.dragEnded) d.dragEnded(end);
    settle();
}

void Driver::swipe(const Element& e, const std::string& direction) {
    const double distance = 300;
    double dx = 0, dy = 0;
    auto dir = lower(direction);
    if (dir == "left") dx = -distance;
    else if (dir == "right") dx = distance;
    else if (dir == "up") dy = -distance;
    else if (dir == "down") dy = distance;
    else throw DriverError("Unknown direction \"" + direction + "\" (left, right, up or down)");
    if (e.source == Element::Source::node && (e.node.data().dragChanged || e.node.data().dragEnded)) {
        drag(e, dx, dy);
        return;
    }
    if (e.source == Element::Source::node && e.node.data().tabSelection) {
        const auto& desc = *e.node.data().tabSelection;
        auto selected = desc.selected();
        long index = 0;
        for (size_t i = 0; i < desc.options.size(); ++i) {
            if (desc.options[i].first == selected) index = static_cast<long>(i);
        }
        long next = index + (dx < 0 ? 1 : dx > 0 ? -1 : 0);
        if (next < 0 || next >= static_cast<long>(desc.options.size())) throw DriverError("No page that way");
        desc.select(desc.options[static_cast<size_t>(next)].first);
        settle();
        return;
    }
    throw DriverError("\"" + e.text() + "\" does not respond to a swipe");
}

void Driver::pullToRefresh() {
    auto layer = topLayer();
    // The refresh action sits on a container, which is not an element: search the trees.
    std::function<bool(const Node&)> visit = [&](const Node& n) {
        if (n.data().hidden) return false;
        if (n.data().refresh) {
            n.data().refresh();
            return true;
        }
        for (auto& c : n.children()) {
            if (visit(c)) return true;
        }
        return false;
    };
    // The first hosted screen on show whose tree can refresh, nested screens included.
    std::function<bool(const std::shared_ptr<ui::UIViewController>&)> refreshIn =
        [&](const std::shared_ptr<ui::UIViewController>& c) -> bool {
        if (!c) return false;
        if (auto nav = std::dynamic_pointer_cast<ui::UINavigationController>(c)) return refreshIn(nav->topViewController());
        if (auto h = std::dynamic_pointer_cast<UIHostingController>(c); h && visit(h->host()->tree())) return true;
        for (auto& child : c->children()) {
            if (child->isVisible() && refreshIn(child)) return true;
        }
        return false;
    };
    if (!refreshIn(layer.controller)) throw DriverError("Nothing on screen can be pulled to refresh");
    settle();
}

namespace {
// A scroll of the node ends editing when the node or one above it asks so; the nearest ask wins.
void endEditingIfScrollDismisses(const std::shared_ptr<Host>& host, const std::string& identity) {
    bool found = false, dismisses = false;
    std::function<void(const Node&, bool)> visit = [&](const Node& n, bool inherited) {
        if (found) return;
        bool here = inherited;
        // The first record is the innermost application, the one the view itself sees.
        if (auto asks = n.modifiersNamed("scrollDismissesKeyboard"); !asks.empty()) {
            const auto mode = asks.front()->arg("mode");
            here = mode == "immediately" || mode == "interactively";
        }
        if (n.data().identity == identity) {
            found = true;
            dismisses = here;
            return;
        }
        for (const auto& child : n.children()) visit(child, here);
    };
    visit(host->tree(), false);
    if (dismisses) ui::UIApplication::shared().resignFirstResponder();
}
}  // namespace

void Driver::scroll(const std::string& direction, const std::optional<Element>& within) {
    auto dir = lower(direction);
    if (dir != "down" && dir != "up") throw DriverError("Scroll up or down");
    const bool down = dir == "down";
    auto layer = topLayer();
    std::vector<std::pair<Node, std::shared_ptr<Host>>> roots;
    if (within && within->source == Element::Source::node) {
        roots.emplace_back(within->node, within->host);
    } else {
        std::set<Host*> seen;
        for (auto& e : layer.content) {
            if (e.source == Element::Source::node && !seen.count(e.host.get())) {
                seen.insert(e.host.get());
                roots.emplace_back(e.host->tree(), e.host);
            }
        }
    }
    for (auto& [root, host] : roots) {
        std::vector<Node> lazies;
        std::optional<Node> scrolling;
        std::function<void(const Node&)> visit = [&](const Node& n) {
            if (n.data().hidden) return;
            if (n.data().lazy) lazies.push_back(n);
            if (n.data().scrolls && !scrolling) scrolling = n;
            for (auto& c : n.children()) visit(c);
        };
        visit(root);
        if (!lazies.empty()) {
            // Lazy stacks nest (a scroll view's own stack around a list's rows): the outer one
            // holds a single row and cannot move, so the first that can move is the one scrolled.
            long rows = static_cast<long>(host->lazyWindowRows);
            for (const auto& lazy : lazies) {
                if (host->scrollLazy(lazy.data().identity, down ? rows : -rows)) {
                    endEditingIfScrollDismisses(host, lazy.data().identity);
                    settle();
                    return;
                }
            }
            throw DriverError(down ? "Already at the bottom" : "Already at the top");
        }
        if (scrolling) {
            auto& offset = host->scrollOffsets[scrolling->data().identity];
            offset.y = std::max(0.0, offset.y + (down ? host->screenSize.height / 2 : -host->screenSize.height / 2));
            endEditingIfScrollDismisses(host, scrolling->data().identity);
            host->setNeedsRender();
            settle();
            return;
        }
    }
    throw DriverError("Nothing on screen scrolls");
}

void Driver::back() {
    for (auto& e : topLayer().bar) {
        if (e.source == Element::Source::backButton) {
            tap(e);
            return;
        }
    }
    throw DriverError("There is no back button on screen");
}

void Driver::swipeBack() {
    std::function<std::shared_ptr<ui::UINavigationController>(const std::shared_ptr<ui::UIViewController>&)> navOf =
        [&](const std::shared_ptr<ui::UIViewController>& c) -> std::shared_ptr<ui::UINavigationController> {
        if (!c) return nullptr;
        if (auto nav = std::dynamic_pointer_cast<ui::UINavigationController>(c)) return nav;
        for (auto& child : c->children()) {
            if (!child->isVisible()) continue;
            if (auto nav = navOf(child)) return nav;
        }
        return nullptr;
    };
    auto nav = navOf(topLayer().controller);
    if (!nav || !nav->performBackGesture()) throw DriverError("Nothing to go back to");
    settle();
}

void Driver::dismissSheet() {
    auto top = topController();
    if (!top || !top->presentingViewController()) throw DriverError("No sheet on screen");
    if (!top->userSwipeToDismiss()) throw DriverError("The screen on top cannot be swiped away");
    settle();
}

void Driver::answerAlert(const std::string& button) {
    auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(topController());
    if (!alert) throw DriverError("No alert on screen");
    for (auto& action : alert->actions()) {
        if (action->title == button) {
            if (!alert->select(action)) throw DriverError("Alert button \"" + button + "\" is disabled");
            settle();
            return;
        }
    }
    throw DriverError("The alert has no button \"" + button + "\"");
}

namespace {
template <class T>
std::shared_ptr<T> topAs(const Driver& driver, const char* what) {
    auto c = std::dynamic_pointer_cast<T>(driver.topController());
    if (!c) throw DriverError(std::string("No ") + what + " on screen");
    return c;
}
}  // namespace

void Driver::completeShare(std::optional<std::string> activityType, bool completed) {
    topAs<ui::UIActivityViewController>(*this, "share sheet")->complete(std::move(activityType), completed);
    settle();
}

void Driver::finishBrowser() {
    topAs<ui::SFSafariViewController>(*this, "browser")->finish();
    settle();
}

void Driver::finishMail(ui::MFMailComposeResult result) {
    auto mail = std::dynamic_pointer_cast<ui::MFMailComposeViewController>(topController());
    if (auto hosting = std::dynamic_pointer_cast<UIHostingController>(topController()); !mail && hosting) mail = representedMail(hosting);
    if (!mail) throw DriverError("No mail composer on screen");
    mail->finish(result);
    settle();
}

std::shared_ptr<ui::UIDocumentPickerViewController> Driver::documentPicker() const {
    if (auto presented = std::dynamic_pointer_cast<ui::UIDocumentPickerViewController>(topController())) return presented;
    for (const auto& element : findKind("Representable")) {
        if (!element.host) continue;
        if (auto shown = std::dynamic_pointer_cast<ui::UIDocumentPickerViewController>(
                element.host->representedController(element.node.data().identity)))
            return shown;
    }
    return nullptr;
}

namespace {
std::shared_ptr<ui::UIDocumentPickerViewController> requirePicker(const Driver& driver) {
    auto picker = driver.documentPicker();
    if (!picker) throw DriverError("No document picker on screen");
    return picker;
}

// "com.adobe.pdf (.pdf)": a type as a person names its files.
std::string typeWithExtension(const std::string& type) {
    const auto suffix = extension::UTTypePreferredFilenameExtension(type);
    return suffix.empty() ? type : type + " (." + suffix + ")";
}

std::string acceptedTypes(const ui::UIDocumentPickerViewController& picker) {
    std::string types;
    for (const auto& type : picker.contentTypes()) types += (types.empty() ? "" : ", ") + typeWithExtension(type);
    return types;
}

// The type of a file is read from its name, as the system reads it; a picker opened without types
// lists every file.
bool accepts(const ui::UIDocumentPickerViewController& picker, const foundation::URL& url) {
    if (picker.contentTypes().empty()) return true;
    const auto type = extension::UTTypeForFilenameExtension(url.pathExtension());
    return std::any_of(picker.contentTypes().begin(), picker.contentTypes().end(),
                       [&](const std::string& accepted) { return extension::UTTypeConformsTo(type, accepted); });
}
}  // namespace

std::vector<std::string> Driver::documentPickerLines(const ui::UIDocumentPickerViewController& picker) {
    const std::string types = acceptedTypes(picker);
    return {"Types: " + (types.empty() ? std::string("any file") : types),
            "document <path> picks a file of these types; done closes the picker"};
}

// A picker the app shows inside one of its screens (a sheet's content) is not presented by
// itself: it tells its delegate, and the screen that shows it closes it.
void Driver::pickDocuments(std::vector<foundation::URL> urls) {
    auto picker = requirePicker(*this);
    for (const auto& url : urls) {
        if (!accepts(*picker, url))
            throw DriverError(url.lastPathComponent() + " cannot be picked: this picker takes only " + acceptedTypes(*picker));
    }
    if (picker->presentingViewController()) {
        picker->pick(std::move(urls));
    } else if (auto delegate = picker->delegate.lock()) {
        delegate->documentPickerDidPickDocumentsAt(*picker, urls);
    }
    settle();
}

void Driver::cancelDocumentPicker() {
    auto picker = requirePicker(*this);
    if (picker->presentingViewController()) {
        picker->cancel();
    } else if (auto delegate = picker->delegate.lock()) {
        delegate->documentPickerWasCancelled(*picker);
    }
    settle();
}

void Driver::performWindowGesture(ui::UIGestureRecognizer::Kind kind, int touches) {
    auto w = window();
    if (!w) throw DriverError("No window on screen");
    for (auto& r : w->gestureRecognizers()) {
        if (r->kind() == kind && r->numberOfTouchesRequired == touches && r->isEnabled) {
            r->fire();
            settle();
            return;
        }
    }
    throw DriverError("The window has no such gesture");
}

}  // namespace views
