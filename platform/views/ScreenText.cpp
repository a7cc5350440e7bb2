// The text rendering of the screen and the verbose dump of the whole tree.
#include <algorithm>
#include <functional>
#include <sstream>
#include <string_view>

#include "platform/ui/SystemTexts.h"
#include "platform/views/Driver.h"
#include "platform/views/DriverSupport.h"
#include "platform/views/HostingController.h"
#include "platform/views/Localizer.h"
#include "platform/views/UIKitElements.h"

namespace views {

namespace {

struct Numbering {
    std::vector<Element> numbered;
    // What lies under a backdrop (a sheet drawn in the screen) reads as one line naming it.
    bool foldCovered = false;
    int numberOf(const Element& e) const {
        for (size_t i = 0; i < numbered.size(); ++i) {
            if (numbered[i].sameAs(e)) return static_cast<int>(i + 1);
        }
        return 0;
    }
    std::string prefix(const Element& e) const {
        int n = numberOf(e);
        return n ? "[" + std::to_string(n) + "] " : "";
    }
};

// Text is never marked disabled: only a control that cannot be used says so.
std::string flags(const Element& e, bool textual = false) {
    std::string out;
    if (!e.isEnabled() && !textual) out += " [disabled]";
    if (e.isRedacted()) out += " [redacted]";
    if (e.isSelected()) out += " [selected]";
    if (e.isFocused()) out += " [editing]";
    return out;
}


ToggleStateText& toggleStateText() {
    static ToggleStateText describe;
    return describe;
}

std::string toggleState(const Element& e, bool isOn) {
    if (const auto& describe = toggleStateText()) {
        if (auto words = describe(e, isOn)) return *words;
    }
    return isOn ? "[x]" : "[ ]";
}

}  // namespace

std::string detail::masked(std::string_view text) {
    // One asterisk a character as she typed it: UTF-8's continuation bytes start no character.
    const auto characters = std::count_if(text.begin(), text.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    return std::string(static_cast<std::size_t>(characters), '*');
}

std::string detail::toggleStateWords(const Element& e) {
    if (e.source != Element::Source::node || !e.node.data().toggle) return "";
    return toggleState(e, e.node.data().toggle->get());
}

namespace {

// The rows a loading placeholder stands for: the longest lazy list inside it, else the first
// stack (from the outside in) that holds several.
std::size_t lazyRows(const Node& node) {
    const auto& d = node.data();
    std::size_t rows = d.lazy ? d.lazyTotalRows : 0;
    for (auto& c : d.children) rows = std::max(rows, lazyRows(c));
    return rows;
}
std::size_t placeholderRows(const Node& node) {
    if (const auto rows = lazyRows(node)) return rows;
    std::vector<Node> level{node};
    while (!level.empty()) {
        std::vector<Node> next;
        for (const auto& n : level) {
            const auto& d = n.data();
            std::size_t shown = 0;
            for (auto& c : d.children) shown += c.data().hidden || c.kind() == "Empty" || c.kind() == "Spacer" ? 0 : 1;
            if ((d.kind == "VStack" || d.kind == "List" || d.kind == "ForEach") && shown > 1) return shown;
            next.insert(next.end(), d.children.begin(), d.children.end());
        }
        level = std::move(next);
    }
    return 0;
}

// A placeholder may keep some content plain (a title over grey rows): then it is read as it is.
bool holdsPlainContent(const Node& node) {
    const auto& d = node.data();
    if (d.hidden) return false;
    if (!d.effectiveRedacted && d.kind != "Divider" && d.kind != "Empty" && d.kind != "Spacer") return true;
    for (auto& c : d.children) {
        if (holdsPlainContent(c)) return true;
    }
    return false;
}

// What an icon says: its accessibility label, set on it or on the frame around it.
std::string iconLabel(const Node& icon) {
    const auto& d = icon.data();
    if (d.hidden) return "";
    if (!d.label.empty()) return d.label;
    for (const auto& c : d.children) {
        if (auto said = iconLabel(c); !said.empty()) return said;
    }
    return "";
}

// A loading line, in the person's language as the system's own texts are: what is coming when the
// placeholder says (its label, which counts the rows in the words of the app's language: only the
// app's tables know the form a noun takes after a number), else how many rows.
std::string loadingLine(std::size_t rows = 0, const std::string& what = "") {
    if (!what.empty()) return ui::systemText("(loading %@…)", what);
    if (rows < 2) return ui::systemText("(loading…)");
    return ui::systemText("(loading %@ rows…)", std::to_string(rows));
}
bool isLoadingLine(const std::string& line) {
    const std::string bare = loadingLine();
    return line.rfind(bare.substr(0, bare.size() - std::string_view("…)").size()), 0) == 0;
}

std::string elementLine(const Element& e, const Numbering& numbering);

// A button whose content is a spinner reads as loading, not by its identifier.
std::string buttonName(const Element& e) {
    const auto& d = e.node.data();
    const bool spinning = !d.children.empty() && d.children[0].kind() == "ProgressView" && e.text().empty();
    return spinning ? ui::systemText("loading...") : e.name();
}

// A choice shows what it holds: its name, then its options with the chosen one in <>. A long
// list (a country) shows the chosen one and how many there are.
using detail::kOptionsShown;
std::string pickerLine(const Element& e) {
    const auto& d = e.node.data();
    const std::string name = e.name();
    std::string line = name.empty() ? "" : name + ": ";
    if (!d.picker || d.picker->options.size() > kOptionsShown || d.picker->options.empty()) {
        line += "<" + e.value() + ">";
        if (d.picker && !d.picker->options.empty())
            line += " (" + std::to_string(d.picker->options.size()) + " options: pick by name)";
        return line;
    }
    const auto selected = d.picker->selected();
    std::string options;
    for (const auto& [tag, label] : d.picker->options) {
        const auto shown = localized(label);
        options += (options.empty() ? "" : " | ") + (tag == selected ? "<" + shown + ">" : shown);
    }
    return line + options;
}

class Renderer {
public:
    Renderer(const Numbering& numbering, std::shared_ptr<Host> host) : numbering_(numbering), host_(std::move(host)) {}

    // Every element a person can act on shows its number: one that a layout wrapper (a border, a
    // background) would not print reads as its name, with what it holds below.
    std::vector<std::string> render(const Node& node) {
        auto lines = renderNode(node);
        Element e;
        e.node = node;
        e.host = host_;
        const std::string p = numbering_.prefix(e);
        if (p.empty()) return lines;
        for (const auto& l : lines) {
            const auto start = l.find_first_not_of(' ');
            if (start != std::string::npos && l.compare(start, p.size(), p) == 0) return lines;
        }
        return named(p, e, std::move(lines));
    }

private:
    // An area that takes a gesture, named by what it does for the student; what it shows follows,
    // indented, without the line its name repeats.
    static std::vector<std::string> named(const std::string& p, const Element& e, std::vector<std::string> lines) {
        const std::string name = e.name();
        // The title line, first or beside other columns (a card's dates), is the name.
        for (auto it = lines.begin(); it != lines.end(); ++it) {
            const auto start = it->find_first_not_of(' ');
            if (start != std::string::npos && it->substr(start) == name) {
                lines.erase(it);
                break;
            }
        }
        for (auto& l : lines) l = "  " + l;
        lines.insert(lines.begin(), p + "(" + name + ")" + flags(e));
        return lines;
    }

    std::vector<std::string> renderNode(const Node& node) {
        static const std::vector<std::string> fills = {"Color",   "Rectangle",      "RoundedRectangle", "Circle",
                                                       "Capsule", "LinearGradient", "RadialGradient"};
        const auto& d = node.data();
        // Nothing hidden from accessibility is printed: a person reads the screen as it says it.
        if (d.hidden || d.accessibilityHidden || d.kind == "Empty" || d.kind == "Spacer") return {};
        Element e;
        e.node = node;
        e.host = host_;
        if (d.effectiveRedacted && d.kind != "Divider" && !holdsPlainContent(node)) {
            // A loading placeholder: one line saying what is coming, not its grey shapes.
            const auto rows = placeholderRows(node);
            return {loadingLine(rows, !d.label.empty() ? d.label : around_)};
        }
        std::string p = numbering_.prefix(e);
        std::string f = flags(e);
        if (std::find(fills.begin(), fills.end(), d.kind) != fills.end()) {
            // Decoration, unless it takes a gesture: then its colour or shape is the code's
            // business, and it reads as what it does.
            if (p.empty()) return {};
            return {p + "(" + e.name() + ")" + f};
        }
        if (d.kind == "Text" || d.kind == "TextConcat" || d.kind == "Label") {
            auto text = e.text();
            if (text.empty()) return {};
            // A label's icon that says something (a rule met or not) is read after its title.
            if (d.kind == "Label" && !d.children.empty() && !d.children.front().data().hidden) {
                if (const auto said = iconLabel(d.children.front()); !said.empty()) text += " (" + said + ")";
            }
            return {p + (e.isRedacted() ? detail::masked(text) : text) + (p.empty() ? (e.isRedacted() ? " [redacted]" : "") : flags(e, true))};
        }
        if (d.kind == "Image" || d.kind == "AsyncImage") {
            // An icon or illustration with no accessibility label has nothing to say; a picture
            // loaded from an address still says which.
            if (p.empty() && d.label.empty() && d.kind == "Image") return {};
            std::string label = d.label.empty() ? d.text : d.label;
            return {p + "[image " + label + "]" + (p.empty() ? "" : f)};
        }
        if (d.kind == "Divider") return {"---"};
        if (d.kind == "ProgressView") {
            return {d.progress ? ui::systemText("(progress %@%)", formatNumber(*d.progress * 100))
                               : ui::systemText("(loading...)")};
        }
        if (d.kind == "ActivityIndicator") return {ui::systemText("(loading...)")};
        if (d.kind == "Button" && detail::readsAsCard(node) && !p.empty()) {
            std::vector<std::string> shown;
            for (auto& c : d.children) {
                auto part = render(c);
                shown.insert(shown.end(), part.begin(), part.end());
            }
            return named(p, e, std::move(shown));
        }
        if (d.kind == "Button") return {p + "(" + buttonName(e) + ")" + f};
        if (d.kind == "NavigationLink") return {p + "(" + e.name() + " >)" + f};
        if (d.kind == "Toggle") return {p + e.name() + ": " + toggleState(e, d.toggle->get()) + f};
        if (d.field) {
            auto value = d.field->text.get();
            return {p + e.text() + ": \"" + (d.field->secure ? detail::masked(value) : value) + "\"" + f};
        }
        if (d.kind == "Picker") return {p + pickerLine(e) + f};
        if (d.kind == "Representable") {
            auto controller = host_->representedController(d.identity);
            if (auto hosting = std::dynamic_pointer_cast<UIHostingController>(controller)) {
                return Renderer(numbering_, hosting->host()).render(hosting->host()->tree());
            }
            std::vector<std::string> lines;
            // A mail composer in a sheet of its own reads as the composer does when presented.
            if (auto mail = std::dynamic_pointer_cast<ui::MFMailComposeViewController>(controller)) {
                std::string to;
                for (auto& r : mail->toRecipients) to += (to.empty() ? "" : ", ") + r;
                lines.push_back(ui::systemText("To:") + " " + to);
                lines.push_back(ui::systemText("Subject:") + " " + mail->subject);
                lines.push_back(detail::mailBodyAsShown(mail->messageBody));
                for (auto& a : mail->attachments) lines.push_back("Attachment: " + a.fileName + " (" + a.mimeType + ")");
                // Its buttons, numbered as on a presented composer.
                std::string buttons;
                for (const char* title : {"Cancel", "Send"}) {
                    Element button;
                    button.source = Element::Source::systemButton;
                    button.controller = mail;
                    button.systemButton = title;
                    buttons += (buttons.empty() ? "" : "  ") + elementLine(button, numbering_);
                }
                lines.push_back(buttons);
                return lines;
            }
            // A document picker in a sheet of its own reads as the presented one does.
            if (auto picker = std::dynamic_pointer_cast<ui::UIDocumentPickerViewController>(controller)) {
                return Driver::documentPickerLines(*picker);
            }
            if (controller) {
                walkUIKitView(controller->view(),
                              {[&](const Element& v) { lines.push_back(elementLine(v, numbering_)); }, nullptr}, true);
            }
            // A view with nothing to read (an animation) is not printed; one that can be used reads
            // as its label, not its type.
            if (lines.empty() && !p.empty()) {
                lines.push_back(p + "(" +
                                (!d.label.empty()        ? d.label
                                 : !d.identifier.empty() ? inWords(d.identifier)
                                                         : d.text) +
                                ")" + f);
            }
            return lines;
        }
        std::vector<std::string> lines;
        if (d.kind == "Menu") {
            // Its label: the menu's own accessibility label, else what its button shows.
            const std::string label = !d.label.empty() ? d.label : d.children.empty() ? "" : nodeTextOf(d.children[0]);
            lines.push_back(p + "(" + label + " v)" + f);
            for (size_t i = 1; i < d.children.size(); ++i) {
                for (auto& l : render(d.children[i])) lines.push_back("  " + l);
            }
            return lines;
        }
        if (d.kind == "Background") return d.children.empty() ? lines : render(d.children[0]);
        if (d.kind == "Overlay" && d.children.size() == 2) {
            // What lies over a view is shown after it, saying what it covers.
            lines = render(d.children[0]);
            auto over = render(d.children[1]);
            if (over.empty()) return lines;
            lines.push_back(lines.empty() ? "[overlay]" : "[overlay on " + lines.front() + "]");
            for (auto& l : over) lines.push_back("  " + l);
            return lines;
        }
        std::vector<std::vector<std::string>> parts;
        // A label on a wrapper names the placeholder it wraps.
        const std::string outer = around_;
        if (!d.label.empty()) around_ = d.label;
        bool folded = false;
        for (std::size_t i = 0; i < d.children.size(); ++i) {
            const auto& c = d.children[i];
            if (numbering_.foldCovered && d.kind == "ZStack" && !c.data().hidden &&
                detail::coveredByABackdrop(d.children, i)) {
                // Seen under the sheet, not used: named once, as a layer under a presented one is.
                if (!folded) parts.push_back({"(over " + coveredName(c) + ": \"screen\" prints it)"});
                folded = true;
                continue;
            }
            parts.push_back(render(c));
        }
        around_ = outer;
        if (d.kind == "HStack" || d.kind == "LazyHStack") {
            std::string line;
            bool single = true;
            for (auto& part : parts) single = single && part.size() <= 1;
            if (single) {
                for (auto& part : parts) {
                    if (part.empty()) continue;
                    line += (line.empty() ? "" : "  ") + part.front();
                }
                if (!line.empty()) lines.push_back(line);
            } else {
                for (auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
            }
        } else {
            for (auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
        }
        if (d.kind == "TabView" && d.tabSelection) {
            size_t count = d.tabSelection->options.size();
            size_t index = 0;
            auto selected = d.tabSelection->selected();
            for (size_t i = 0; i < count; ++i) {
                if (d.tabSelection->options[i].first == selected) index = i;
            }
            lines.insert(lines.begin(), p + "(" + ui::pageOfPages(index + 1, count) + ")");
        } else if (!p.empty()) {
            // A tappable or draggable container: numbered, its content indented below.
            return named(p, e, std::move(lines));
        }
        return lines;
    }

    // What a person calls what lies under a sheet drawn in the screen: its first text.
    static std::string coveredName(const Node& n) {
        std::function<std::string(const Node&)> first = [&](const Node& node) -> std::string {
            const auto& d = node.data();
            if (d.hidden || d.effectiveRedacted) return "";
            if (d.kind == "Text") return nodeTextOf(node);
            for (const auto& c : d.children) {
                if (auto text = first(c); !text.empty()) return text;
            }
            return "";
        };
        auto text = first(n);
        if (text.empty()) return "the screen";
        constexpr std::size_t kLongest = 40;
        if (text.size() > kLongest) {
            std::size_t cut = kLongest;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            text = text.substr(0, cut) + "…";
        }
        return "\"" + text + "\"";
    }

    static std::string nodeTextOf(const Node& n) {
        Element e;
        e.node = n;
        return e.text();
    }
    const Numbering& numbering_;
    std::shared_ptr<Host> host_;
    std::string around_;  // the accessibility label of the nearest labelled wrapper
};

std::string elementLine(const Element& e, const Numbering& numbering) {
    std::string p = numbering.prefix(e);
    switch (e.source) {
        case Element::Source::backButton: return p + "< " + e.text();
        case Element::Source::label: return e.text();
        case Element::Source::uikit: return p + uikitLine(e) + flags(e, !e.isInteractive());
        case Element::Source::node:
            // A control in the bar (a save toggle) reads as it does in the content.
            if (e.node.kind() == "Toggle" && e.node.data().toggle)
                return p + e.name() + ": " + toggleState(e, e.node.data().toggle->get()) + flags(e);
            if (e.node.kind() == "Button") return p + "(" + buttonName(e) + ")" + flags(e);
            return p + "(" + e.name() + ")" + flags(e);
        default: return p + "(" + e.name() + ")" + flags(e);
    }
}

void renderController(const std::shared_ptr<ui::UIViewController>& controller, const Layer& layer,
                      const Numbering& numbering, std::vector<std::string>& lines);

void renderContent(const std::shared_ptr<ui::UIViewController>& controller, const Layer& layer,
                   const Numbering& numbering, std::vector<std::string>& lines) {
    if (!controller) return;
    if (auto nav = std::dynamic_pointer_cast<ui::UINavigationController>(controller)) {
        renderContent(nav->topViewController(), layer, numbering, lines);
        return;
    }
    if (auto hosting = std::dynamic_pointer_cast<UIHostingController>(controller)) {
        auto part = Renderer(numbering, hosting->host()).render(hosting->host()->tree());
        lines.insert(lines.end(), part.begin(), part.end());
        for (auto& child : hosting->children()) {
            if (child->isVisible()) renderContent(child, layer, numbering, lines);
        }
        return;
    }
    renderController(controller, layer, numbering, lines);
}

void renderController(const std::shared_ptr<ui::UIViewController>& controller, const Layer& layer,
                      const Numbering& numbering, std::vector<std::string>& lines) {
    bool platformLayer = std::dynamic_pointer_cast<ui::UIAlertController>(controller) ||
                         std::dynamic_pointer_cast<ui::UIActivityViewController>(controller) ||
                         std::dynamic_pointer_cast<ui::SFSafariViewController>(controller) ||
                         std::dynamic_pointer_cast<ui::MFMailComposeViewController>(controller) ||
                         std::dynamic_pointer_cast<ui::UIDocumentPickerViewController>(controller);
    if (platformLayer) {
        if (!layer.message.empty()) lines.push_back(layer.message);
        std::string buttons;
        for (auto& e : layer.content) {
            if (e.source == Element::Source::label) lines.push_back(e.text());
            else buttons += (buttons.empty() ? "" : "  ") + elementLine(e, numbering);
        }
        if (!buttons.empty()) lines.push_back(buttons);
        return;
    }
    // The controller's views in order; a controller whose root view sits among them renders there.
    std::vector<const ui::UIViewController*> seen;
    walkUIKitView(controller->view(),
                  {[&](const Element& e) {
                       if (e.source != Element::Source::tabItem) lines.push_back(elementLine(e, numbering));
                   },
                   [&](const std::shared_ptr<ui::UIViewController>& c) {
                       seen.push_back(c.get());
                       renderContent(c, layer, numbering, lines);
                   }},
                  true);
    for (auto& child : controller->children()) {
        if (child->isVisible() && std::find(seen.begin(), seen.end(), child.get()) == seen.end())
            renderContent(child, layer, numbering, lines);
    }
}

void dumpNode(const Node& node, int depth, std::ostringstream& out) {
    const auto& d = node.data();
    out << std::string(static_cast<size_t>(depth) * 2, ' ');
    out << (d.component ? d.component->typeName() : d.kind);
    if (!d.text.empty()) out << " \"" << (d.verbatim ? d.text : localized(d.text)) << "\"";
    if (d.field) out << " value=\"" << d.field->text.get() << "\"";
    if (d.toggle) out << " isOn=" << (d.toggle->get() ? "true" : "false");
    if (!d.identifier.empty()) out << " #" << d.identifier;
    if (d.effectiveDisabled) out << " [disabled]";
    if (d.effectiveRedacted) out << " [redacted]";
    if (d.hidden) out << " [hidden]";
    if (d.lazy) out << " rows " << d.lazyFirstRow << "-" << d.lazyFirstRow + d.children.size() << " of " << d.lazyTotalRows;
    out << "  @" << (d.identity.empty() ? "/" : d.identity) << "\n";
    for (auto& m : d.modifiers) {
        if (m.name == "accessibilityIdentifier") continue;
        out << std::string(static_cast<size_t>(depth) * 2 + 4, ' ') << "." << m.description() << "\n";
    }
    for (auto& c : d.children) dumpNode(c, depth + 1, out);
}

// A UIKit controller's views, for a person looking for what the screen text leaves out.
void dumpView(const std::shared_ptr<ui::UIView>& view, int depth, std::ostringstream& out) {
    const auto& f = view->frame;
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << view->className();
    if (!view->accessibilityIdentifier.empty()) out << " #" << view->accessibilityIdentifier;
    if (view->isHidden) out << " [hidden]";
    out << " (" << formatNumber(f.minX()) << "," << formatNumber(f.minY()) << " " << formatNumber(f.width()) << "x"
        << formatNumber(f.height()) << ")\n";
    for (auto& sub : view->subviews()) {
        if (!sub->owningViewController()) dumpView(sub, depth + 1, out);
    }
}

void dumpController(const std::shared_ptr<ui::UIViewController>& controller, int depth, std::ostringstream& out) {
    if (!controller) return;
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << controller->className();
    if (!controller->navigationItem().title.empty()) out << " title=\"" << controller->navigationItem().title << "\"";
    if (controller->isVisible()) out << " [visible]";
    out << "\n";
    if (auto nav = std::dynamic_pointer_cast<ui::UINavigationController>(controller)) {
        out << std::string(static_cast<size_t>(depth) * 2 + 2, ' ') << "stack of " << nav->viewControllers().size()
            << (nav->isNavigationBarHidden() ? ", bar hidden" : "") << "\n";
    }
    if (auto hosting = std::dynamic_pointer_cast<UIHostingController>(controller)) {
        auto host = hosting->host();
        dumpNode(host->tree(), depth + 1, out);
        for (auto& entry : host->toolbar()) {
            out << std::string(static_cast<size_t>(depth) * 2 + 2, ' ') << "toolbar:\n";
            dumpNode(entry.node, depth + 2, out);
        }
    }
    if (!std::dynamic_pointer_cast<UIHostingController>(controller) &&
        !std::dynamic_pointer_cast<ui::UINavigationController>(controller) && controller->isViewLoaded()) {
        for (auto& sub : controller->view()->subviews()) {
            if (!sub->owningViewController()) dumpView(sub, depth + 1, out);
        }
    }
    for (auto& child : controller->children()) dumpController(child, depth + 1, out);
}

// A picture an app draws over a tab's button itself, in place of the item's badge value: read as
// the badge it stands for.
bool drawnBadgeOver(const Element& tab) {
    if (!tab.tabBar || !tab.tabItem) return false;
    std::optional<ui::CGRect> button;
    for (const auto& view : tab.tabBar->subviews()) {
        if (auto b = std::dynamic_pointer_cast<ui::UITabBarButton>(view); b && b->item() == tab.tabItem)
            button = b->frame;
    }
    if (!button) return false;
    for (const auto& view : tab.tabBar->subviews()) {
        if (!std::dynamic_pointer_cast<ui::UIImageView>(view) || view->isHidden || view->alpha <= 0) continue;
        const auto& f = view->frame;
        if (f.width() > 0 && f.height() > 0 && button->contains({f.midX(), f.midY()})) return true;
    }
    return false;
}

}  // namespace

namespace {
// What a person calls a layer that lies under the one on top: its kind and title ("sheet
// "Filters""), or for the window's own content its title in the tab that shows it.
std::string layerName(const Layer& layer) {
    const bool titled = layer.title && !layer.title->empty();
    if (!layer.heading.empty()) return layer.heading + (titled ? " \"" + *layer.title + "\"" : "");
    std::string name = titled && layer.barShown ? "\"" + *layer.title + "\"" : "";
    for (const auto& tab : layer.tabs) {
        if (tab.isSelected()) name += (name.empty() ? "the " : " in the ") + tab.text() + " tab";
    }
    if (!name.empty()) return name;
    for (const auto& e : layer.content) {
        if (e.source != Element::Source::node || e.node.kind() != "Text") continue;
        std::string text = e.text();
        if (text.empty()) continue;
        constexpr std::size_t kLongest = 40;
        if (text.size() > kLongest) {
            std::size_t cut = kLongest;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
            text = text.substr(0, cut) + "…";
        }
        return "the screen \"" + text + "\"";
    }
    return "the screen";
}
}  // namespace

std::string Driver::screenText() const { return renderLayers(false); }

std::string Driver::topScreenText() const { return renderLayers(true); }

std::string Driver::renderLayers(bool topOnly) const {
    auto all = layers();
    if (all.empty()) return "(no window)\n";
    Numbering numbering;
    numbering.numbered = interactiveElements();
    numbering.foldCovered = topOnly;
    Numbering none;
    std::vector<std::string> lines;
    std::size_t first = 0;
    if (topOnly && all.size() > 1) {
        // What lies under the layer on top is seen, not used: it is named, not printed again.
        std::string under;
        for (std::size_t i = 0; i + 1 < all.size(); ++i) under += (i ? ", then " : "") + layerName(all[i]);
        lines.push_back("(over " + under + ": \"screen\" prints " + (all.size() > 2 ? "them" : "it") + ")");
        first = all.size() - 1;
    }
    for (size_t i = first; i < all.size(); ++i) {
        const auto& layer = all[i];
        const auto& n = i + 1 == all.size() ? numbering : none;
        if (!layer.heading.empty()) {
            bool titled = layer.heading == "alert" && layer.title && !layer.title->empty();
            lines.push_back("=== " + layer.heading + (titled ? ": " + *layer.title : "") + " ===");
        }
        if (layer.barShown) {
            // A bar with neither title nor items prints nothing. A title view stands in the
            // title's place, as it is drawn there.
            std::string title;
            for (const auto& e : layer.titleView) {
                if (auto line = elementLine(e, n); !line.empty()) title += (title.empty() ? "" : "  ") + line;
            }
            if (title.empty() && layer.title) title = *layer.title;
            if (!title.empty()) lines.push_back("== " + title + " ==");
            std::string bar;
            for (auto& e : layer.bar) bar += (bar.empty() ? "" : "   ") + elementLine(e, n);
            if (!bar.empty()) lines.push_back(bar);
        }
        renderContent(layer.controller, layer, n, lines);
        if (!layer.tabs.empty()) {
            std::string tabs = "Tabs:";
            for (auto& e : layer.tabs) {
                tabs += "  " + n.prefix(e) + e.text() + (e.isSelected() ? "*" : "");
                if (e.tabItem->badgeValue)
                    tabs += "(" + (e.tabItem->badgeValue->empty() ? std::string("•") : *e.tabItem->badgeValue) + ")";
                else if (drawnBadgeOver(e))
                    tabs += "(•)";
            }
            lines.push_back(tabs);
        }
    }
    // A divider next to another, or a loading line repeated, reads once.
    std::string out;
    std::string previous;
    for (auto& l : lines) {
        const auto start = l.find_first_not_of(' ');
        const std::string bare = start == std::string::npos ? "" : l.substr(start);
        const bool repeat = bare == previous && (bare == "---" || isLoadingLine(bare));
        previous = bare;
        if (repeat) continue;
        out += l + "\n";
    }
    return out;
}

void setToggleStateText(ToggleStateText describe) { toggleStateText() = std::move(describe); }

std::string Driver::dump() const {
    std::ostringstream out;
    auto w = window();
    if (!w) return "(no window)\n";
    auto controller = w->rootViewController();
    int layer = 0;
    while (controller) {
        if (layer > 0) out << "--- presented (" << controller->className() << ")\n";
        dumpController(controller, 0, out);
        controller = controller->presentedViewController();
        ++layer;
    }
    return out.str();
}

}  // namespace views
