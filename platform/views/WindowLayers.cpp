// Reading the window into layers: the root controller's content, then each controller presented
// over it, every one read as a person sees it (its bar, content and tabs, a system sheet's lines).
#include <algorithm>
#include <functional>

#include "platform/foundation/ShownAddress.h"
#include "platform/ui/SystemTexts.h"
#include "platform/views/Driver.h"
#include "platform/views/DriverSupport.h"
#include "platform/views/HostingController.h"
#include "platform/views/UIKitElements.h"

namespace views {

namespace {

const std::vector<std::string> kLeaves = {"Text", "TextConcat", "Image", "AsyncImage", "Divider", "ProgressView",
                                          "ActivityIndicator", "Representable", "Label"};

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

}  // namespace

// A colour, gradient or plain shape layered over its siblings fills their space and takes the
// touches meant for them, unless it is sized, see-through or lets touches through.
bool detail::isBackdrop(const Node& node) {
    static const std::vector<std::string> fills = {"Color", "Rectangle", "RoundedRectangle", "LinearGradient", "RadialGradient"};
    const auto& d = node.data();
    if (!detail::isOneOf(d.kind, fills) || d.hidden || !d.hitTesting) return false;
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

bool detail::coveredByABackdrop(const std::vector<Node>& layers, std::size_t index) {
    auto zIndex = [](const Node& n) {
        auto m = n.modifier("zIndex");
        return m ? m->number("value").value_or(0) : 0.0;
    };
    for (std::size_t j = 0; j < layers.size(); ++j) {
        if (j == index) continue;
        const double zi = zIndex(layers[index]), zj = zIndex(layers[j]);
        const bool above = zj > zi || (zj == zi && j > index);
        if (above && isBackdrop(layers[j])) return true;
    }
    return false;
}

bool detail::isUnnumberedGestureArea(const Node& node) {
    const auto& d = node.data();
    if (!hasGesture(d) || !d.label.empty()) return false;
    if (isBackdrop(node)) return d.action && !d.dragChanged && !d.dragEnded && !d.longPress;
    if (!d.action || d.dragChanged || d.dragEnded || d.longPress) return false;
    std::function<bool(const Node&)> holdsControl = [&](const Node& n) {
        for (const auto& c : n.children()) {
            const auto& cd = c.data();
            if (cd.hidden) continue;
            if (isOneOf(cd.kind, kControls) || hasGesture(cd) || holdsControl(c)) return true;
        }
        return false;
    };
    return holdsControl(node);
}

namespace {

void collectController(const std::shared_ptr<ui::UIViewController>& controller, Layer& layer);

void collectNodes(const Node& node, const std::shared_ptr<Host>& host, std::vector<Element>& out, bool inBar,
                  bool covered) {
    const auto& d = node.data();
    // What is hidden from accessibility is not there for a person at the terminal either.
    if (d.hidden || d.accessibilityHidden || d.kind == "Empty" || d.kind == "Spacer") return;
    auto element = [&] {
        Element e;
        e.node = node;
        e.host = host;
        e.inBar = inBar;
        e.covered = covered;
        return e;
    };
    if (detail::isOneOf(d.kind, detail::kControls)) {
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
    if (detail::isOneOf(d.kind, kLeaves) || d.kind == "TabView" || detail::hasGesture(d) ||
        (!d.identifier.empty() && !d.component)) {
        out.push_back(element());
    }
    if (d.kind == "TextConcat" || d.kind == "Label") return;
    if (d.kind == "Background") {
        if (!d.children.empty()) collectNodes(d.children[0], host, out, inBar, covered);
        return;
    }
    const bool layered = d.kind == "ZStack" || d.kind == "Overlay";
    for (size_t i = 0; i < d.children.size(); ++i) {
        const bool under = covered || (layered && detail::coveredByABackdrop(d.children, i));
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
    if (item.titleView) {
        walkUIKitView(item.titleView, {[&](const Element& e) {
                                           Element shown = e;
                                           shown.inBar = true;
                                           layer.titleView.push_back(shown);
                                       },
                                       nullptr},
                      true);
    }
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
        if (auto mail = detail::representedMail(hosting)) collectController(mail, layer);
        return;
    }
    if (auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(controller)) {
        layer.heading = alert->preferredStyle() == ui::UIAlertController::Style::alert ? "alert" : "action sheet";
        layer.title = alert->title;
        layer.message = alert->message;
        for (const auto& text : {alert->title, alert->message}) {
            if (text.empty()) continue;
            auto label = std::make_shared<ui::UILabel>();
            label->text = text;
            Element e;
            e.source = Element::Source::label;
            e.view = label;
            layer.texts.push_back(e);
        }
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
        // Its actions, each a button: closing it, then what it offers ("share copy" as a command).
        addSystemButton(layer, controller, "Close");
        for (const auto& activity : detail::offeredShareActivities(*share)) addSystemButton(layer, controller, activity);
        return;
    }
    if (auto browser = std::dynamic_pointer_cast<ui::SFSafariViewController>(controller)) {
        layer.heading = "browser";
        // The address line: a page opened signed in carries its token, which stays off the screen.
        addLabel(layer, foundation::shownAddress(browser->url()));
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
        addLabel(layer, ui::systemText("To:") + " " + to);
        addLabel(layer, ui::systemText("Subject:") + " " + mail->subject);
        addLabel(layer, detail::mailBodyAsShown(mail->messageBody));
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

std::shared_ptr<ui::MFMailComposeViewController> detail::representedMail(
    const std::shared_ptr<UIHostingController>& hosting) {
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

}  // namespace views
