#pragma once
// The view tree. A Node is a cheap handle to one element (a primitive, a container or a
// custom view with a body) and the modifiers applied to it. Modifiers return a new Node and
// record themselves, so a test can read back "padding 16 on the leading edge"; the ones that
// carry behaviour (actions, bindings, presentations) keep it for the host and the driver.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/reactive/AnyPublisher.h"
#include "platform/views/Binding.h"
#include "platform/views/Environment.h"
#include "platform/views/Style.h"

namespace ui {
class UIViewController;
class UIView;
}  // namespace ui

namespace views {

struct NodeData;
class Node;

// Anything with `Node body() const` is a view.
template <class V>
concept View = requires(const V& v) {
    { v.body() } -> std::convertible_to<Node>;
};

namespace detail {
// A custom view kept by the host under its identity across renders.
struct ViewHolderBase {
    virtual ~ViewHolderBase() = default;
    virtual Node body() = 0;
    virtual std::type_index type() const = 0;
    virtual std::string typeName() const = 0;
    // Copies the new instance's properties into this one; its state stays (see State).
    virtual bool assignFrom(ViewHolderBase& newer) = 0;
};
template <class V>
struct ViewHolder;
std::string demangle(const char* name);
}  // namespace detail

// One recorded modifier: its name and arguments as text ("padding", {edges: leading, length: 16}).
struct ModifierRecord {
    std::string name;
    std::vector<std::pair<std::string, std::string>> args;

    std::string arg(const std::string& key) const;
    std::optional<double> number(const std::string& key) const;
    std::string description() const;
};

struct DragValue {
    CGSize translation;
    CGPoint startLocation;
    CGPoint location;
    CGSize predictedEndTranslation;
};

// What a geometry reader sees. Without a layout engine a reader is as large as the screen and
// sits at the top of its scroll view's content, so its frame in a named coordinate space is
// moved only by that scroll view's offset (which the driver's scrolling sets).
struct GeometryProxy {
    CGSize size;
    std::map<std::string, CGPoint> coordinateSpaces;  // name -> content offset
    EdgeInsets safeAreaInsets;
    CGRect frame(const std::string& coordinateSpace) const;
    CGRect globalFrame() const { return CGRect{{0, 0}, size}; }
};

// A preference key: `using Value = ...; static Value defaultValue(); static void reduce(Value&, const Value&);`
struct PreferenceValue {
    std::type_index key;
    std::any value;
};
struct PreferenceObserver {
    std::type_index key;
    std::function<std::any()> defaultValue;
    std::function<void(std::any&, const std::any&)> reduce;
    std::function<bool(const std::any&, const std::any&)> equal;
    std::function<void(const std::any&)> action;
};

struct AlertButton {
    enum class Role { defaultRole, cancel, destructive };
    std::string title;  // localization key
    Role role = Role::defaultRole;
    std::function<void()> action;

    static AlertButton defaultButton(std::string title, std::function<void()> action = nullptr) {
        return {std::move(title), Role::defaultRole, std::move(action)};
    }
    // Without a title it is the system's own Cancel, in the person's language.
    static AlertButton cancel(std::string title = {}, std::function<void()> action = nullptr) {
        return {std::move(title), Role::cancel, std::move(action)};
    }
    static AlertButton destructive(std::string title, std::function<void()> action = nullptr) {
        return {std::move(title), Role::destructive, std::move(action)};
    }
};

struct AlertContent {
    std::string title;    // localization key
    std::string message;  // localization key, may be empty
    std::vector<AlertButton> buttons;  // none: the system's one OK button
    // Texts already localized (a view model's alert): shown as they are, never looked up.
    bool verbatim = false;
};

struct ToolbarPlacement {
    // On a phone the cancellation action sits at the bar's leading end and the confirmation
    // action at its trailing end, each after the items placed there by position.
    enum Value { leading, trailing, principal, bottomBar, keyboard, cancellationAction, confirmationAction };
};

class Node {
public:
    Node();  // nothing (the empty view)
    explicit Node(std::shared_ptr<NodeData> data) : data_(std::move(data)) {}
    template <View V>
        requires(!std::is_same_v<std::decay_t<V>, Node>)
    Node(V view);  // NOLINT: a custom view is a node

    // ---- Reading
    const NodeData& data() const { return *data_; }
    const std::shared_ptr<NodeData>& dataPtr() const { return data_; }
    const std::string& kind() const;
    const std::string& text() const;
    const std::string& identifier() const;
    const std::vector<Node>& children() const;
    const std::vector<ModifierRecord>& modifiers() const;
    // The last modifier of that name, if any.
    const ModifierRecord* modifier(const std::string& name) const;
    std::vector<const ModifierRecord*> modifiersNamed(const std::string& name) const;
    bool isEmpty() const;

    // ---- Layout and look (recorded)
    Node padding(double length = 16) const;
    Node padding(Edge edges, double length = 16) const;
    Node padding(const EdgeInsets& insets) const;
    Node frame(std::optional<double> width, std::optional<double> height, Alignment alignment = Alignment::center) const;
    struct FrameLimits {
        std::optional<double> minWidth{};
        std::optional<double> idealWidth{};
        std::optional<double> maxWidth{};
        std::optional<double> minHeight{};
        std::optional<double> idealHeight{};
        std::optional<double> maxHeight{};
        Alignment alignment = Alignment::center;
    };
    Node frame(const FrameLimits& limits) const;
    Node font(const Font& font) const;
    Node fontWeight(int weight) const;
    Node foregroundColor(const Color& color) const;
    Node tint(const Color& color) const;
    Node background(const Color& color) const;
    Node background(const Node& content, Alignment alignment = Alignment::center) const;
    Node overlay(const Node& content, Alignment alignment = Alignment::center) const;
    Node opacity(double value) const;
    Node offset(double x, double y) const;
    Node cornerRadius(double radius) const;
    Node shadow(const Color& color, double radius, double x = 0, double y = 0) const;
    Node lineLimit(std::optional<int> lines) const;
    Node multilineTextAlignment(Alignment alignment) const;
    Node fixedSize(bool horizontal = true, bool vertical = true) const;
    Node zIndex(double value) const;
    Node transition(const Transition& transition) const;
    Node animation(const Animation& animation, const std::string& value = "") const;
    Node scaleEffect(double scale) const;
    Node rotationEffect(double degrees) const;
    Node clipped() const;
    Node resizable() const;
    Node scaledToFit() const;
    Node scaledToFill() const;
    Node aspectRatio(std::optional<double> ratio, const std::string& contentMode) const;
    Node layoutPriority(double value) const;
    Node ignoresSafeArea(Edge edges = Edge::all) const;
    // A modifier written as a function of the node (component libraries' modifiers and styles).
    Node apply(const std::function<Node(const Node&)>& modifier) const { return modifier(*this); }
    Node buttonStyle(std::string style, std::vector<std::pair<std::string, std::string>> args = {}) const;
    // Any other modifier, recorded by name.
    Node recordModifier(std::string name, std::vector<std::pair<std::string, std::string>> args = {}) const;

    // ---- Accessibility
    Node accessibilityIdentifier(std::string identifier) const;
    Node accessibilityLabel(std::string label) const;
    Node accessibilityValue(std::string value) const;
    Node accessibilityHint(std::string hint) const;
    Node accessibilityAddTraits(std::string trait) const;
    Node accessibilityHidden(bool hidden = true) const;
    enum class ChildBehavior { ignore, combine, contain };
    Node accessibilityElement(ChildBehavior children) const;

    // ---- State of the element
    Node disabled(bool isDisabled = true) const;
    Node hidden(bool isHidden = true) const;
    Node redacted(bool placeholder) const;
    Node allowsHitTesting(bool enabled) const;
    Node id(std::string identity) const;
    Node tag(std::string tag) const;

    // ---- Behaviour
    Node onAppear(std::function<void()> action) const;
    Node onDisappear(std::function<void()> action) const;
    Node onTapGesture(std::function<void()> action, int count = 1) const;
    Node onLongPressGesture(std::function<void()> action) const;
    Node onDrag(std::function<void(const DragValue&)> onChanged, std::function<void(const DragValue&)> onEnded,
                double minimumDistance = 10) const;
    Node refreshable(std::function<void()> action) const;
    Node coordinateSpace(std::string name) const;
    template <class Key>
    Node preference(typename Key::Value value) const;
    // Runs the action when the combined value of the key below this node changes (and once at first).
    template <class Key>
    Node onPreferenceChange(std::function<void(const typename Key::Value&)> action) const;
    Node focused(Binding<bool> isFocused) const;
    Node onSubmit(std::function<void()> action) const;
    template <reactive::Publisher P, class F>
    Node onReceive(const P& publisher, F action) const;
    // Runs the action after a render in which the value's text differs from the last one.
    Node onChange(std::string value, std::function<void()> action) const;

    // ---- Presentation
    Node sheet(Binding<bool> isPresented, std::function<Node()> content, std::function<void()> onDismiss = nullptr) const;
    template <class T>
    Node sheet(Binding<std::optional<T>> item, std::function<Node(const T&)> content,
               std::function<void()> onDismiss = nullptr) const;
    Node fullScreenCover(Binding<bool> isPresented, std::function<Node()> content,
                         std::function<void()> onDismiss = nullptr) const;
    template <class T>
    Node fullScreenCover(Binding<std::optional<T>> item, std::function<Node(const T&)> content,
                         std::function<void()> onDismiss = nullptr) const;
    Node alert(Binding<bool> isPresented, AlertContent content) const;
    template <class T>
    Node alert(Binding<std::optional<T>> item, std::function<AlertContent(const T&)> content) const;

    // ---- Navigation bar and toolbar
    Node navigationTitle(std::string title) const;
    Node navigationBarTitleDisplayMode(std::string mode) const;
    Node navigationBarHidden(bool hidden) const;
    Node navigationBarBackButtonHidden(bool hidden = true) const;
    Node navigationBarItems(Node leading, Node trailing) const;
    Node toolbar(ToolbarPlacement::Value placement, Node content) const;

    // ---- Environment
    Node environment(std::function<void(EnvironmentValues&)> change) const;
    template <class T>
    Node environmentObject(std::shared_ptr<T> object) const;
    template <class Key>
    Node environmentValue(typename Key::Value value) const;

    // Returns a copy whose data can be changed without touching this node's sharers.
    Node mutableCopy() const;
    NodeData& edit();

private:
    Node record(std::string name, std::vector<std::pair<std::string, std::string>> args) const;
    std::shared_ptr<NodeData> data_;
};

struct TextFieldSpec {
    std::string placeholder;  // localization key, or the text itself when verbatim
    bool verbatimPlaceholder = false;
    Binding<std::string> text;
    bool secure = false;
    std::function<void(bool)> onEditingChanged;
    std::function<void()> onCommit;
};

struct PickerSpec {
    std::vector<std::pair<std::string, std::string>> options;  // tag, label key
    std::function<std::string()> selected;
    std::function<void(const std::string&)> select;
};

struct ForEachSpec {
    size_t count = 0;
    std::function<Node(size_t)> row;
    std::function<std::string(size_t)> rowId;
};

struct PresentationSpec {
    enum class Kind { sheet, fullScreenCover, alert };
    Kind kind = Kind::sheet;
    std::function<bool()> isPresented;
    std::function<void()> markDismissed;
    std::function<void()> onDismiss;
    std::function<Node()> content;
    std::function<AlertContent()> alert;
};

struct ReceiveSpec {
    using Slot = std::shared_ptr<std::function<void(const std::any&)>>;
    std::function<std::shared_ptr<void>(Slot)> subscribe;
    std::function<void(const std::any&)> action;
};

struct ToolbarItemSpec {
    ToolbarPlacement::Value placement;
    Node content;
};

struct NodeData {
    std::string kind = "Empty";
    std::string text;      // a localization key, or the text itself when verbatim
    bool verbatim = false;
    std::vector<Node> children;
    std::vector<ModifierRecord> modifiers;

    // Accessibility and state.
    std::string identifier, label, value, hint;
    std::vector<std::string> traits;
    bool accessibilityHidden = false;
    bool disabled = false;
    bool hidden = false;
    bool redacted = false;
    bool hitTesting = true;
    std::optional<std::string> explicitId;
    std::optional<std::string> tag;
    Alignment alignment = Alignment::center;
    std::optional<double> spacing;

    // Actions.
    std::function<void()> action;  // button, tap gesture, menu item
    std::function<void()> longPress;
    std::function<void()> onAppear;
    std::function<void()> onDisappear;
    std::function<void(const DragValue&)> dragChanged;
    std::function<void(const DragValue&)> dragEnded;
    std::function<void()> refresh;
    std::function<void()> submit;
    std::optional<std::pair<std::string, std::function<void()>>> onChange;

    // Controls.
    std::shared_ptr<TextFieldSpec> field;
    std::optional<Binding<bool>> focus;
    std::optional<Binding<bool>> toggle;
    std::shared_ptr<PickerSpec> picker;
    std::optional<double> progress;  // ProgressView(value:)

    // Structure.
    std::shared_ptr<detail::ViewHolderBase> component;
    std::shared_ptr<ForEachSpec> forEach;
    std::function<Node(const GeometryProxy&)> geometry;
    std::function<Node()> destination;  // navigation link
    std::optional<Binding<bool>> linkActive;
    std::shared_ptr<PickerSpec> tabSelection;  // tab view
    bool lazy = false;
    bool scrolls = false;
    std::function<std::shared_ptr<ui::UIViewController>()> makeController;  // representable
    std::function<void(ui::UIViewController&)> updateController;

    // Presentation, navigation, environment, subscriptions.
    std::vector<PresentationSpec> presentations;
    std::optional<std::string> navigationTitle;
    std::optional<bool> navigationBarHidden;
    std::optional<bool> backButtonHidden;
    std::vector<ToolbarItemSpec> toolbar;
    std::vector<std::function<void(EnvironmentValues&)>> environment;
    std::vector<ReceiveSpec> receivers;
    std::vector<PreferenceValue> preferences;
    std::vector<PreferenceObserver> preferenceObservers;
    std::optional<std::string> coordinateSpace;

    // Set by the host on the resolved tree.
    std::string identity;
    bool effectiveDisabled = false;
    bool effectiveRedacted = false;
    size_t lazyFirstRow = 0;
    size_t lazyTotalRows = 0;
};

// ---- Templates

namespace detail {
template <class V>
struct ViewHolder : ViewHolderBase {
    explicit ViewHolder(V v) : view(std::move(v)) {}
    V view;
    Node body() override { return Node(view.body()); }
    std::type_index type() const override { return std::type_index(typeid(V)); }
    std::string typeName() const override { return demangle(typeid(V).name()); }
    bool assignFrom(ViewHolderBase& newer) override {
        if constexpr (std::is_copy_assignable_v<V>) {
            auto* other = dynamic_cast<ViewHolder<V>*>(&newer);
            if (!other) return false;
            view = other->view;
            return true;
        } else {
            return false;
        }
    }
};
}  // namespace detail

template <View V>
    requires(!std::is_same_v<std::decay_t<V>, Node>)
Node::Node(V view) : data_(std::make_shared<NodeData>()) {
    data_->kind = "View";
    data_->component = std::make_shared<detail::ViewHolder<V>>(std::move(view));
}

template <reactive::Publisher P, class F>
Node Node::onReceive(const P& publisher, F action) const {
    using Out = reactive::OutputOf<P>;
    static_assert(std::is_same_v<reactive::FailureOf<P>, reactive::Never>, "onReceive needs a publisher that never fails");
    reactive::AnyPublisher<Out, reactive::Never> erased = publisher;
    ReceiveSpec desc;
    desc.action = [action](const std::any& v) { action(std::any_cast<const Out&>(v)); };
    desc.subscribe = [erased](ReceiveSpec::Slot slot) -> std::shared_ptr<void> {
        auto cancellable = erased.sink([slot](Out v) { (*slot)(std::any(std::move(v))); });
        return std::make_shared<reactive::AnyCancellable>(std::move(cancellable));
    };
    Node n = record("onReceive", {});
    n.edit().receivers.push_back(std::move(desc));
    return n;
}

template <class T>
Node Node::sheet(Binding<std::optional<T>> item, std::function<Node(const T&)> content,
                 std::function<void()> onDismiss) const {
    Node n = record("sheet", {{"by", "item"}});
    PresentationSpec desc;
    desc.kind = PresentationSpec::Kind::sheet;
    desc.isPresented = [item] { return item.get().has_value(); };
    desc.markDismissed = [item] { item.set(std::nullopt); };
    desc.onDismiss = std::move(onDismiss);
    desc.content = [item, content] {
        auto value = item.get();
        return value ? content(*value) : Node();
    };
    n.edit().presentations.push_back(std::move(desc));
    return n;
}

template <class T>
Node Node::fullScreenCover(Binding<std::optional<T>> item, std::function<Node(const T&)> content,
                           std::function<void()> onDismiss) const {
    Node n = record("fullScreenCover", {{"by", "item"}});
    PresentationSpec desc;
    desc.kind = PresentationSpec::Kind::fullScreenCover;
    desc.isPresented = [item] { return item.get().has_value(); };
    desc.markDismissed = [item] { item.set(std::nullopt); };
    desc.onDismiss = std::move(onDismiss);
    desc.content = [item, content] {
        auto value = item.get();
        return value ? content(*value) : Node();
    };
    n.edit().presentations.push_back(std::move(desc));
    return n;
}

template <class T>
Node Node::alert(Binding<std::optional<T>> item, std::function<AlertContent(const T&)> content) const {
    Node n = record("alert", {{"by", "item"}});
    PresentationSpec desc;
    desc.kind = PresentationSpec::Kind::alert;
    desc.isPresented = [item] { return item.get().has_value(); };
    desc.markDismissed = [item] { item.set(std::nullopt); };
    desc.alert = [item, content] {
        auto value = item.get();
        return value ? content(*value) : AlertContent{};
    };
    n.edit().presentations.push_back(std::move(desc));
    return n;
}

template <class T>
Node Node::environmentObject(std::shared_ptr<T> object) const {
    Node n = record("environmentObject", {{"type", detail::demangle(typeid(T).name())}});
    n.edit().environment.push_back([object](EnvironmentValues& env) { env.setObject<T>(object); });
    return n;
}

template <class Key>
Node Node::preference(typename Key::Value value) const {
    Node n = record("preference", {{"key", detail::demangle(typeid(Key).name())}});
    n.edit().preferences.push_back({std::type_index(typeid(Key)), std::any(std::move(value))});
    return n;
}

template <class Key>
Node Node::onPreferenceChange(std::function<void(const typename Key::Value&)> action) const {
    using Value = typename Key::Value;
    Node n = record("onPreferenceChange", {{"key", detail::demangle(typeid(Key).name())}});
    n.edit().preferenceObservers.push_back(
        {std::type_index(typeid(Key)), [] { return std::any(Key::defaultValue()); },
         [](std::any& value, const std::any& next) { Key::reduce(*std::any_cast<Value>(&value), std::any_cast<const Value&>(next)); },
         [](const std::any& a, const std::any& b) { return std::any_cast<const Value&>(a) == std::any_cast<const Value&>(b); },
         [action](const std::any& v) { action(std::any_cast<const Value&>(v)); }});
    return n;
}

template <class Key>
Node Node::environmentValue(typename Key::Value value) const {
    Node n = record("environment", {{"key", detail::demangle(typeid(Key).name())}});
    n.edit().environment.push_back([value](EnvironmentValues& env) { env.set<Key>(value); });
    return n;
}

}  // namespace views
