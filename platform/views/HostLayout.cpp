// The host's estimate of its layout: a top-to-bottom placing of every node that tells the frames
// of the fields being edited and of the UIKit views a screen embeds.
#include <algorithm>
#include <map>

#include "platform/views/Host.h"
#include "platform/views/HostSupport.h"

namespace views {

namespace {
// The height a node takes in a top-to-bottom layout from y; tells the frame of every node.
double estimateLayout(const Node& node, double y, double width, const std::function<void(const NodeData&, CGRect)>& place) {
    const auto& d = node.data();
    if (d.hidden) return 0;
    double padTop = 0, padBottom = 0;
    std::optional<double> fixedHeight;
    for (auto& m : d.modifiers) {
        if (m.name == "padding") {
            if (auto top = m.number("top")) {
                padTop += *top;
                padBottom += m.number("bottom").value_or(0);
                continue;
            }
            const std::string edges = m.arg("edges");
            const double length = m.number("length").value_or(0);
            if (edges == "all" || edges == "vertical" || edges.find("top") != std::string::npos) padTop += length;
            if (edges == "all" || edges == "vertical" || edges.find("bottom") != std::string::npos) padBottom += length;
        } else if (m.name == "frame") {
            if (auto h = m.number("height")) fixedHeight = *h;
        }
    }
    const double top = y + padTop;
    double content = 0;
    static const std::vector<std::string> across = {"HStack", "ZStack", "LazyHStack"};
    if (std::find(across.begin(), across.end(), d.kind) != across.end()) {
        for (auto& c : d.children) content = std::max(content, estimateLayout(c, top, width, place));
    } else if (d.kind == "Text" || d.kind == "TextConcat" || d.kind == "Label") {
        content = 20;
    } else if (d.field) {
        content = 34;
    } else if (d.kind == "Image" || d.kind == "AsyncImage") {
        content = 24;
    } else if (d.kind == "Divider") {
        content = 1;
    } else {
        const double spacing = d.spacing.value_or(d.kind == "VStack" || d.kind == "LazyVStack" ? 8 : 0);
        bool first = true;
        for (auto& c : d.children) {
            if (!first) content += spacing;
            first = false;
            content += estimateLayout(c, top + content, width, place);
        }
        if (d.kind == "Button" || d.kind == "Toggle" || d.kind == "Picker") content = std::max(content, 44.0);
    }
    if (fixedHeight) content = *fixedHeight;
    place(d, CGRect{{16, top}, {std::max(0.0, width - 32), content}});
    return padTop + content + padBottom;
}
}  // namespace

void Host::estimateLayout(const std::function<void(const NodeData&, CGRect)>& place) {
    double top = safeAreaInsets.top;
    if (controller_ && controller_->isViewLoaded()) top = controller_->view()->safeAreaInsets().top;
    views::estimateLayout(tree(), top, detail::layoutWidth(*this), place);
}

std::optional<CGRect> Host::estimatedFrame(const std::string& identity) {
    std::optional<CGRect> found;
    estimateLayout([&](const NodeData& d, CGRect frame) {
        if (!found && d.identity == identity) found = frame;
    });
    return found;
}

void Host::updateRepresentedViews() {
    // A UIKit view inside the screen takes the place the layout gives its node (a text view
    // measures itself at that width) and the identifier given to the node.
    std::map<std::string, CGRect> frames;
    bool any = false;
    detail::walk(tree_, [&](const Node& n) { any = any || n.data().kind == "Representable"; });
    if (!any) return;
    estimateLayout([&](const NodeData& d, CGRect frame) {
        if (d.kind == "Representable") frames.emplace(d.identity, frame);
    });
    detail::walk(tree_, [&](const Node& n) {
        const auto& d = n.data();
        if (d.kind != "Representable") return;
        auto it = controllers_.find(d.identity);
        if (it == controllers_.end() || !it->second || it->second->className() != "ViewRepresentable") return;
        auto view = it->second->view();
        if (!d.identifier.empty()) view->accessibilityIdentifier = d.identifier;
        if (auto frame = frames.find(d.identity); frame != frames.end()) view->frame = frame->second;
    });
}

}  // namespace views
