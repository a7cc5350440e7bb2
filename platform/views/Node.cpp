/*
 * Implements a view node as a handle to shared data that is copied before it is changed. A
 * modifier method copies the data through record(), appends a named text record and, where the
 * effect needs more than text, sets a typed field on the new copy; the node it was called on stays
 * as it was. Records keep the order of application, and the newest of a name answers lookups.
 * Background and overlay instead wrap the view in a new node whose children are the view and its
 * decoration. Callbacks, bindings and presentation content are only stored here, to be run later
 * by whoever reads the data.
 */
#include "platform/views/Node.h"

#include <cxxabi.h>

#include <cstdlib>
#include <limits>

namespace views {

namespace detail {
// __cxa_demangle returns a malloc'ed buffer, so the text is copied into a string before free. When
// it fails, the given name is returned unchanged and free gets a null pointer, which does nothing.
std::string demangle(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = (status == 0 && out) ? out : name;
    std::free(out);
    return result;
}
}  // namespace detail

// Returns the first match, or an empty string, so a missing key looks the same as an empty value.
std::string ModifierRecord::arg(const std::string& key) const {
    for (auto& [k, v] : args) {
        if (k == key) return v;
    }
    return {};
}

// strtod reads a leading number and ignores the rest: "12pt" gives 12, "infinity" gives infinity,
// and "nil" converts nothing, which leaves end at the start and yields no value.
std::optional<double> ModifierRecord::number(const std::string& key) const {
    auto text = arg(key);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return std::nullopt;
    return value;
}

std::string ModifierRecord::description() const {
    std::string out = name;
    if (args.empty()) return out;
    out += "(";
    bool first = true;
    for (auto& [k, v] : args) {
        if (!first) out += ", ";
        first = false;
        out += k + ": " + v;
    }
    return out + ")";
}

Node::Node() : data_(std::make_shared<NodeData>()) {}

const std::string& Node::kind() const { return data_->kind; }
const std::string& Node::text() const { return data_->text; }
const std::string& Node::identifier() const { return data_->identifier; }
const std::vector<Node>& Node::children() const { return data_->children; }
const std::vector<ModifierRecord>& Node::modifiers() const { return data_->modifiers; }
bool Node::isEmpty() const { return data_->kind == "Empty"; }

// Searches from the newest record back, so after tint red then tint blue the blue one is returned.
// The pointer leads into this node's data and must not be kept past a change to that data or its
// lifetime.
const ModifierRecord* Node::modifier(const std::string& name) const {
    for (auto it = data_->modifiers.rbegin(); it != data_->modifiers.rend(); ++it) {
        if (it->name == name) return &*it;
    }
    return nullptr;
}

// Oldest first, unlike modifier(); the pointers have the same limits.
std::vector<const ModifierRecord*> Node::modifiersNamed(const std::string& name) const {
    std::vector<const ModifierRecord*> out;
    for (auto& m : data_->modifiers) {
        if (m.name == name) out.push_back(&m);
    }
    return out;
}

// Copies the NodeData one level deep: the children vector is new, but each child handle still
// shares its data with the original's.
Node Node::mutableCopy() const { return Node(std::make_shared<NodeData>(*data_)); }

// Copies the data first if another handle shares it, so those handles keep the old state. Do not
// hold the reference across a copy of the node: writes through it would then reach both.
NodeData& Node::edit() {
    if (data_.use_count() > 1) data_ = std::make_shared<NodeData>(*data_);
    return *data_;
}

Node Node::record(std::string name, std::vector<std::pair<std::string, std::string>> args) const {
    Node n = mutableCopy();
    n.data_->modifiers.push_back({std::move(name), std::move(args)});
    return n;
}

Node Node::recordModifier(std::string name, std::vector<std::pair<std::string, std::string>> args) const {
    return record(std::move(name), std::move(args));
}

namespace {
std::string optNumber(const std::optional<double>& v) { return v ? formatNumber(*v) : std::string("nil"); }
std::string boolText(bool b) { return b ? "true" : "false"; }
}  // namespace

Node Node::padding(double length) const { return padding(Edge::all, length); }
Node Node::padding(Edge edges, double length) const {
    return record("padding", {{"edges", describe(edges)}, {"length", formatNumber(length)}});
}
Node Node::padding(const EdgeInsets& e) const {
    return record("padding", {{"top", formatNumber(e.top)},
                              {"leading", formatNumber(e.leading)},
                              {"bottom", formatNumber(e.bottom)},
                              {"trailing", formatNumber(e.trailing)}});
}
Node Node::buttonStyle(std::string style, std::vector<std::pair<std::string, std::string>> args) const {
    // Placed first because arg() returns the first match: this style wins even if args holds a
    // "style" key.
    args.insert(args.begin(), {"style", std::move(style)});
    return record("buttonStyle", std::move(args));
}
Node Node::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const {
    return record("frame", {{"width", optNumber(width)}, {"height", optNumber(height)}, {"alignment", describe(alignment)}});
}
// Unlike the fixed-size frame, limits that are not set are left out instead of written as "nil".
// With only maxWidth set, to infinity, the record holds maxWidth: infinity and the alignment.
Node Node::frame(const FrameLimits& l) const {
    std::vector<std::pair<std::string, std::string>> args;
    auto add = [&](const char* k, const std::optional<double>& v) {
        if (v) args.emplace_back(k, *v == std::numeric_limits<double>::infinity() ? "infinity" : formatNumber(*v));
    };
    add("minWidth", l.minWidth);
    add("idealWidth", l.idealWidth);
    add("maxWidth", l.maxWidth);
    add("minHeight", l.minHeight);
    add("idealHeight", l.idealHeight);
    add("maxHeight", l.maxHeight);
    args.emplace_back("alignment", describe(l.alignment));
    return record("frame", std::move(args));
}
Node Node::font(const Font& f) const {
    return record("font", {{"style", f.style}, {"weight", std::to_string(f.weight)}, {"size", formatNumber(f.size)}});
}
Node Node::fontWeight(int weight) const { return record("fontWeight", {{"weight", std::to_string(weight)}}); }
Node Node::foregroundColor(const Color& c) const { return record("foregroundColor", {{"color", c.name}}); }
Node Node::tint(const Color& c) const { return record("tint", {{"color", c.name}}); }
Node Node::background(const Color& c) const { return record("background", {{"color", c.name}}); }
Node Node::background(const Node& content, Alignment alignment) const {
    // The background's content is evaluated with the screen (a geometry reader in it reports),
    // but it is decoration: the driver neither lists nor renders it.
    Node wrapper;
    auto& d = wrapper.edit();
    d.kind = "Background";
    d.alignment = alignment;
    // Child 0 is the decorated view and child 1 the decoration; accessibilityLabel depends on this
    // order.
    d.children = {*this, content};
    // The wrapper reads back like the view it wraps: its records come first.
    d.modifiers = data_->modifiers;
    // Only the records are carried over to the wrapper; typed fields such as the identifier and
    // callbacks stay on child 0.
    d.modifiers.push_back({"background", {{"content", content.kind()}, {"alignment", describe(alignment)}}});
    return wrapper;
}
Node Node::overlay(const Node& content, Alignment alignment) const {
    // The overlay's content is part of the screen: it is kept as a child of an overlay node.
    Node wrapper;
    auto& d = wrapper.edit();
    d.kind = "Overlay";
    d.alignment = alignment;
    d.children = {*this, content};
    d.modifiers = data_->modifiers;
    d.modifiers.push_back({"overlay", {{"alignment", describe(alignment)}}});
    return wrapper;
}
Node Node::opacity(double value) const { return record("opacity", {{"value", formatNumber(value)}}); }
Node Node::offset(double x, double y) const { return record("offset", {{"x", formatNumber(x)}, {"y", formatNumber(y)}}); }
Node Node::cornerRadius(double r) const { return record("cornerRadius", {{"radius", formatNumber(r)}}); }
Node Node::shadow(const Color& color, double radius, double x, double y) const {
    return record("shadow",
                  {{"color", color.name}, {"radius", formatNumber(radius)}, {"x", formatNumber(x)}, {"y", formatNumber(y)}});
}
Node Node::lineLimit(std::optional<int> lines) const {
    return record("lineLimit", {{"lines", lines ? std::to_string(*lines) : "nil"}});
}
Node Node::multilineTextAlignment(Alignment a) const { return record("multilineTextAlignment", {{"alignment", describe(a)}}); }
Node Node::fixedSize(bool h, bool v) const {
    return record("fixedSize", {{"horizontal", boolText(h)}, {"vertical", boolText(v)}});
}
Node Node::zIndex(double value) const { return record("zIndex", {{"value", formatNumber(value)}}); }
Node Node::transition(const Transition& t) const { return record("transition", {{"transition", t.description}}); }
Node Node::animation(const Animation& a, const std::string& value) const {
    return record("animation", {{"animation", a.description()}, {"duration", formatNumber(a.duration)}, {"value", value}});
}
Node Node::scaleEffect(double s) const { return record("scaleEffect", {{"scale", formatNumber(s)}}); }
Node Node::rotationEffect(double d) const { return record("rotationEffect", {{"degrees", formatNumber(d)}}); }
Node Node::clipped() const { return record("clipped", {}); }
Node Node::resizable() const { return record("resizable", {}); }
Node Node::scaledToFit() const { return record("scaledToFit", {}); }
Node Node::scaledToFill() const { return record("scaledToFill", {}); }
Node Node::aspectRatio(std::optional<double> ratio, const std::string& mode) const {
    return record("aspectRatio", {{"ratio", optNumber(ratio)}, {"contentMode", mode}});
}
Node Node::layoutPriority(double v) const { return record("layoutPriority", {{"value", formatNumber(v)}}); }
Node Node::ignoresSafeArea(Edge edges) const { return record("ignoresSafeArea", {{"edges", describe(edges)}}); }

Node Node::accessibilityIdentifier(std::string identifier) const {
    // The record takes its own copy of the string, so the argument can then be moved into the
    // field.
    Node n = record("accessibilityIdentifier", {{"identifier", identifier}});
    n.data_->identifier = std::move(identifier);
    return n;
}
Node Node::accessibilityLabel(std::string label) const {
    Node n = record("accessibilityLabel", {{"label", label}});
    // On a background or overlay the label names the view they decorate.
    if ((n.data_->kind == "Background" || n.data_->kind == "Overlay") && !n.data_->children.empty()) {
        // Recurses through nested wrappers, so a label put on an overlay over a background reaches
        // the innermost view. It replaces the child handle in the new copy only, and runs before
        // label is moved away below.
        n.data_->children[0] = n.data_->children[0].accessibilityLabel(label);
    }
    n.data_->label = std::move(label);
    return n;
}
Node Node::accessibilityValue(std::string value) const {
    Node n = record("accessibilityValue", {{"value", value}});
    n.data_->value = std::move(value);
    return n;
}
Node Node::accessibilityHint(std::string hint) const {
    Node n = record("accessibilityHint", {{"hint", hint}});
    n.data_->hint = std::move(hint);
    return n;
}
Node Node::accessibilityAddTraits(std::string trait) const {
    Node n = record("accessibilityAddTraits", {{"trait", trait}});
    n.data_->traits.push_back(std::move(trait));
    return n;
}
Node Node::accessibilityHidden(bool hidden) const {
    Node n = record("accessibilityHidden", {{"hidden", boolText(hidden)}});
    n.data_->accessibilityHidden = hidden;
    return n;
}
Node Node::accessibilityElement(ChildBehavior children) const {
    // Indexed by the enum's numeric value, so the names must follow the order of ChildBehavior and
    // grow with it.
    static const char* names[] = {"ignore", "combine", "contain"};
    return record("accessibilityElement", {{"children", names[static_cast<int>(children)]}});
}

Node Node::disabled(bool isDisabled) const {
    Node n = record("disabled", {{"disabled", boolText(isDisabled)}});
    // Disabling sticks: disabled(true) followed by disabled(false) stays disabled, whereas
    // hidden() takes the last call.
    n.data_->disabled = n.data_->disabled || isDisabled;
    return n;
}
Node Node::hidden(bool isHidden) const {
    Node n = record("hidden", {{"hidden", boolText(isHidden)}});
    n.data_->hidden = isHidden;
    return n;
}
Node Node::redacted(bool placeholder) const {
    Node n = record("redacted", {{"reason", placeholder ? "placeholder" : "none"}});
    // Over a view that was made unredacted, the redaction reaches only what that view does not
    // hold: it is handed down ahead of the unredaction instead of marking the view itself.
    if (placeholder && modifier("unredacted")) {
        // A list of [clear] becomes [set placeholder, clear], so the unredaction has the last word
        // for what is inside the view. The early return leaves the redacted field as it was.
        auto& changes = n.data_->environment;
        changes.insert(changes.begin(), [](EnvironmentValues& env) { env.redactionReasons.placeholder = true; });
        return n;
    }
    n.data_->redacted = placeholder;
    return n;
}
Node Node::allowsHitTesting(bool enabled) const {
    Node n = record("allowsHitTesting", {{"enabled", boolText(enabled)}});
    n.data_->hitTesting = enabled;
    return n;
}
Node Node::id(std::string identity) const {
    Node n = record("id", {{"id", identity}});
    n.data_->explicitId = std::move(identity);
    return n;
}
Node Node::tag(std::string tag) const {
    Node n = record("tag", {{"tag", tag}});
    n.data_->tag = std::move(tag);
    return n;
}

Node Node::onAppear(std::function<void()> action) const {
    Node n = record("onAppear", {});
    // The earlier handler is copied out and captured by value, since the field it came from is
    // overwritten by the combined one. Handlers run in the order they were added.
    auto previous = n.data_->onAppear;
    n.data_->onAppear = previous ? [previous, action] { previous(); action(); } : std::move(action);
    return n;
}
Node Node::onDisappear(std::function<void()> action) const {
    Node n = record("onDisappear", {});
    auto previous = n.data_->onDisappear;
    n.data_->onDisappear = previous ? [previous, action] { previous(); action(); } : std::move(action);
    return n;
}
Node Node::onTapGesture(std::function<void()> action, int count) const {
    // The count goes only into the record. The action shares its field with the one a context menu
    // wraps, so a menu item with a tap handler also closes the menu.
    Node n = record("onTapGesture", {{"count", std::to_string(count)}});
    n.data_->action = std::move(action);
    return n;
}
Node Node::onLongPressGesture(std::function<void()> action) const {
    Node n = record("onLongPressGesture", {});
    n.data_->longPress = std::move(action);
    return n;
}
Node Node::onDrag(std::function<void(const DragValue&)> onChanged, std::function<void(const DragValue&)> onEnded,
                  double minimumDistance) const {
    Node n = record("dragGesture", {{"minimumDistance", formatNumber(minimumDistance)}});
    // Both handlers are replaced together, so the node holds one drag at a time; gesture() folds
    // its state updates into them beforehand.
    n.data_->dragChanged = std::move(onChanged);
    n.data_->dragEnded = std::move(onEnded);
    return n;
}
Node Node::refreshable(std::function<void()> action) const {
    Node n = record("refreshable", {});
    n.data_->refresh = std::move(action);
    return n;
}
CGRect GeometryProxy::frame(const std::string& coordinateSpace) const {
    // The origin is the stored point negated: a point of (0, 120) with a 300 by 200 size gives
    // origin (0, -120), size unchanged. A name not in the map uses a default point.
    auto it = coordinateSpaces.find(coordinateSpace);
    CGPoint offset = it == coordinateSpaces.end() ? CGPoint{} : it->second;
    return CGRect{{-offset.x, -offset.y}, size};
}

Node Node::coordinateSpace(std::string name) const {
    Node n = record("coordinateSpace", {{"name", name}});
    n.data_->coordinateSpace = std::move(name);
    return n;
}

Node Node::focused(Binding<bool> isFocused) const {
    Node n = record("focused", {});
    n.data_->focus = std::move(isFocused);
    return n;
}
Node Node::onSubmit(std::function<void()> action) const {
    Node n = record("onSubmit", {});
    n.data_->submit = std::move(action);
    return n;
}
Node Node::onChange(std::string value, std::function<void()> action) const {
    Node n = record("onChange", {{"value", value}});
    n.data_->onChange = std::make_pair(std::move(value), std::move(action));
    return n;
}

Node Node::sheet(Binding<bool> isPresented, std::function<Node()> content, std::function<void()> onDismiss) const {
    Node n = record("sheet", {{"by", "flag"}});
    PresentationSpec desc;
    desc.kind = PresentationSpec::Kind::sheet;
    // The binding is captured by copy and read when asked, so a change to the flag after this node
    // was built is seen. The content builder is not called here.
    desc.isPresented = [isPresented] { return isPresented.get(); };
    // Dismissal writes false through the binding, which keeps the caller's flag in step with the
    // screen; onDismiss is a separate callback.
    desc.markDismissed = [isPresented] { isPresented.set(false); };
    desc.onDismiss = std::move(onDismiss);
    desc.content = std::move(content);
    // Presentations are appended, so one node can carry several, such as a sheet and an alert.
    n.data_->presentations.push_back(std::move(desc));
    return n;
}
Node Node::fullScreenCover(Binding<bool> isPresented, std::function<Node()> content,
                           std::function<void()> onDismiss) const {
    Node n = record("fullScreenCover", {{"by", "flag"}});
    PresentationSpec desc;
    // The spec is wired as in sheet(); the kind is what tells the two apart.
    desc.kind = PresentationSpec::Kind::fullScreenCover;
    desc.isPresented = [isPresented] { return isPresented.get(); };
    desc.markDismissed = [isPresented] { isPresented.set(false); };
    desc.onDismiss = std::move(onDismiss);
    desc.content = std::move(content);
    n.data_->presentations.push_back(std::move(desc));
    return n;
}
Node Node::alert(Binding<bool> isPresented, AlertContent content) const {
    // The title is copied into the record, and the whole content into the closure below. An alert
    // fills the alert member in place of content and sets no onDismiss.
    Node n = record("alert", {{"by", "flag"}, {"title", content.title}});
    PresentationSpec desc;
    desc.kind = PresentationSpec::Kind::alert;
    desc.isPresented = [isPresented] { return isPresented.get(); };
    desc.markDismissed = [isPresented] { isPresented.set(false); };
    desc.alert = [content] { return content; };
    n.data_->presentations.push_back(std::move(desc));
    return n;
}

Node Node::navigationTitle(std::string title) const {
    Node n = record("navigationTitle", {{"title", title}});
    n.data_->navigationTitle = std::move(title);
    return n;
}
Node Node::navigationBarTitleDisplayMode(std::string mode) const {
    return record("navigationBarTitleDisplayMode", {{"mode", std::move(mode)}});
}
Node Node::navigationBarHidden(bool hidden) const {
    Node n = record("navigationBarHidden", {{"hidden", boolText(hidden)}});
    n.data_->navigationBarHidden = hidden;
    return n;
}
Node Node::navigationBarBackButtonHidden(bool hidden) const {
    Node n = record("navigationBarBackButtonHidden", {{"hidden", boolText(hidden)}});
    n.data_->backButtonHidden = hidden;
    return n;
}
Node Node::navigationBarItems(Node leading, Node trailing) const {
    Node n = record("navigationBarItems", {});
    // An Empty node stands for no item, so a caller with only one side passes Empty for the other.
    // New items are added to those already there.
    if (!leading.isEmpty()) n.data_->toolbar.push_back({ToolbarPlacement::leading, std::move(leading)});
    if (!trailing.isEmpty()) n.data_->toolbar.push_back({ToolbarPlacement::trailing, std::move(trailing)});
    return n;
}
Node Node::toolbar(ToolbarPlacement::Value placement, Node content) const {
    // The order must match ToolbarPlacement::Value, which indexes this table; a new placement
    // needs a name at the same position.
    static const char* names[] = {"leading",  "trailing",           "principal",         "bottomBar",
                                  "keyboard", "cancellationAction", "confirmationAction"};
    Node n = record("toolbar", {{"placement", names[placement]}});
    n.data_->toolbar.push_back({placement, std::move(content)});
    return n;
}

Node Node::environment(std::function<void(EnvironmentValues&)> change) const {
    Node n = record("environment", {});
    // Appended, so later changes follow earlier ones; redacted() is the exception that inserts at
    // the front. The record has no arguments because a function has no text form.
    n.data_->environment.push_back(std::move(change));
    return n;
}

}  // namespace views
