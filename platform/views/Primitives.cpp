/*
 * Builds the nodes for text, controls, containers, shapes, navigation and wrapped platform
 * controllers by filling in NodeData; nothing is laid out or drawn here. Factories start from make
 * or container, or from a more general overload, then set the fields that their kind uses. Child
 * nodes are moved into children, and where an element has parts, the position in that list tells
 * them apart. Row builders, destinations, geometry content and controller factories are stored
 * uncalled, so they run later, when the node's reader invokes them. Bindings are likewise kept,
 * not read, while the node is built.
 */
#include "platform/views/Primitives.h"

#include "platform/ui/UIViewController.h"

namespace views {

namespace {
// The kind string is what separates one primitive from another. A caller that sets nothing more,
// such as Divider or Circle, returns a node told apart by its kind alone.
Node make(std::string kind) {
    Node n;
    n.edit().kind = std::move(kind);
    return n;
}
// An empty spacing is stored as empty, which keeps "no spacing given" distinct from an explicit
// spacing of 0.
Node container(std::string kind, std::vector<Node> children, Alignment alignment, std::optional<double> spacing) {
    Node n = make(std::move(kind));
    auto& d = n.edit();
    d.children = std::move(children);
    d.alignment = alignment;
    d.spacing = spacing;
    return n;
}
}  // namespace

Node EmptyView() { return Node(); }

Node Text(std::string key) {
    Node n = make("Text");
    n.edit().text = std::move(key);
    return n;
}

// Shares the kind "Text" with the localized form, so the verbatim flag is the only thing that
// stops the string from being treated as a localization key.
Node TextVerbatim(std::string text) {
    Node n = make("Text");
    n.edit().text = std::move(text);
    n.edit().verbatim = true;
    return n;
}

Node Text(Verbatim text) { return TextVerbatim(std::move(text.text)); }

Node TextConcat(std::vector<Node> parts) {
    Node n = make("TextConcat");
    n.edit().children = std::move(parts);
    return n;
}

Node Image(std::string name) {
    Node n = make("Image");
    n.edit().text = std::move(name);
    n.edit().verbatim = true;
    return n;
}

// The prefix keeps system symbols apart from named images, since both use the kind "Image": "star"
// is stored as "system:star", while Image("star") stores "star".
Node SystemImage(std::string systemName) {
    Node n = make("Image");
    n.edit().text = "system:" + systemName;
    n.edit().verbatim = true;
    return n;
}

Node AsyncImage(std::string url, Node placeholder) {
    Node n = make("AsyncImage");
    n.edit().text = std::move(url);
    n.edit().verbatim = true;
    // An empty placeholder is dropped, so children holds either no node or exactly one, and a
    // reader must check before taking the first.
    if (!placeholder.isEmpty()) n.edit().children = {std::move(placeholder)};
    return n;
}

Node Button(Node label, std::function<void()> action) {
    Node n = make("Button");
    n.edit().children = {std::move(label)};
    n.edit().action = std::move(action);
    return n;
}

// The title becomes a Text child and not the button's own text, so a reader finds it in children
// whichever overload was used.
Node Button(std::string titleKey, std::function<void()> action) { return Button(Text(std::move(titleKey)), std::move(action)); }
Node Button(Verbatim title, std::function<void()> action) { return Button(Text(std::move(title)), std::move(action)); }

// The placeholder, binding and callbacks live in a TextFieldSpec held by shared pointer. Copying
// the NodeData copies that pointer and not the spec, so a later change to the spec shows in every
// copy.
Node TextField(std::string placeholderKey, Binding<std::string> text, std::function<void(bool)> onEditingChanged,
               std::function<void()> onCommit) {
    Node n = make("TextField");
    auto desc = std::make_shared<TextFieldSpec>();
    desc->placeholder = std::move(placeholderKey);
    desc->text = std::move(text);
    desc->onEditingChanged = std::move(onEditingChanged);
    desc->onCommit = std::move(onCommit);
    n.edit().field = std::move(desc);
    return n;
}

Node SecureField(std::string placeholderKey, Binding<std::string> text, std::function<void()> onCommit) {
    // Secure fields offer no editing-changed callback, hence the null. The plain field is built
    // first, then its kind and secure flag are overwritten.
    Node n = TextField(std::move(placeholderKey), std::move(text), nullptr, std::move(onCommit));
    n.edit().kind = "SecureField";
    n.edit().field->secure = true;
    return n;
}

Node TextField(Verbatim placeholder, Binding<std::string> text, std::function<void(bool)> onEditingChanged,
               std::function<void()> onCommit) {
    Node n = TextField(std::move(placeholder.text), std::move(text), std::move(onEditingChanged), std::move(onCommit));
    // A placeholder has its own flag in the spec; the node's verbatim flag describes the node's
    // text, which a field leaves unset.
    n.edit().field->verbatimPlaceholder = true;
    return n;
}

Node SecureField(Verbatim placeholder, Binding<std::string> text, std::function<void()> onCommit) {
    Node n = SecureField(std::move(placeholder.text), std::move(text), std::move(onCommit));
    n.edit().field->verbatimPlaceholder = true;
    return n;
}

// Reuses the text field's spec with an empty placeholder and no callbacks given here; the changed
// kind is what marks it as an editor.
Node TextEditor(Binding<std::string> text) {
    Node n = TextField("", std::move(text));
    n.edit().kind = "TextEditor";
    return n;
}

Node Toggle(std::string titleKey, Binding<bool> isOn) { return Toggle(Text(std::move(titleKey)), std::move(isOn)); }

Node Toggle(Node label, Binding<bool> isOn) {
    Node n = make("Toggle");
    n.edit().children = {std::move(label)};
    n.edit().toggle = std::move(isOn);
    return n;
}

Node Label(std::string titleKey, std::string systemImage) {
    return Label(Text(std::move(titleKey)), SystemImage(std::move(systemImage)));
}

Node Label(Node title, Node icon) {
    Node n = make("Label");
    // The icon goes first although the title is the first parameter: index 0 is the icon, index 1
    // the title.
    n.edit().children = {std::move(icon), std::move(title)};
    return n;
}

Node Picker(std::string titleKey, Binding<std::string> selection, std::vector<std::pair<std::string, std::string>> options) {
    Node n = make("Picker");
    n.edit().text = std::move(titleKey);
    auto desc = std::make_shared<PickerSpec>();
    desc->options = std::move(options);
    // Both closures hold their own copy of the binding and use it when called, so selected reports
    // the value at that moment and not the one at build time.
    desc->selected = [selection] { return selection.get(); };
    // The tag is passed on as given; it is not checked against options.
    desc->select = [selection](const std::string& tag) { selection.set(tag); };
    n.edit().picker = std::move(desc);
    return n;
}

// The label is always child 0 and the items follow in order, so a menu with two items has three
// children.
Node Menu(Node label, std::vector<Node> items) {
    Node n = make("Menu");
    std::vector<Node> children{std::move(label)};
    for (auto& item : items) children.push_back(std::move(item));
    n.edit().children = std::move(children);
    return n;
}

Node VStack(std::vector<Node> children) { return container("VStack", std::move(children), Alignment::center, {}); }
Node VStack(Alignment alignment, std::optional<double> spacing, std::vector<Node> children) {
    return container("VStack", std::move(children), alignment, spacing);
}
Node HStack(std::vector<Node> children) { return container("HStack", std::move(children), Alignment::center, {}); }
Node HStack(Alignment alignment, std::optional<double> spacing, std::vector<Node> children) {
    return container("HStack", std::move(children), alignment, spacing);
}
Node ZStack(std::vector<Node> children) { return container("ZStack", std::move(children), Alignment::center, {}); }
// A ZStack takes no spacing, so the field is left empty.
Node ZStack(Alignment alignment, std::vector<Node> children) {
    return container("ZStack", std::move(children), alignment, {});
}
Node Group(std::vector<Node> children) { return container("Group", std::move(children), Alignment::center, {}); }

Node ScrollView(Node content, bool vertical, bool showsIndicators) {
    Node n = container("ScrollView", {std::move(content)}, Alignment::center, {});
    n.edit().scrolls = true;
    // Axis and indicator settings are kept as a modifier record on the node itself, with booleans
    // written as "true" or "false", so they are read back as text like other modifiers.
    n.edit().modifiers.push_back(
        {"scrollView", {{"axis", vertical ? "vertical" : "horizontal"}, {"showsIndicators", showsIndicators ? "true" : "false"}}});
    return n;
}

Node LazyVStack(std::vector<Node> children, Alignment alignment, std::optional<double> spacing) {
    Node n = container("LazyVStack", std::move(children), alignment, spacing);
    // The children are already built nodes by now, so the flag only informs the tree's reader. To
    // put off building the rows themselves, use ForEach, whose row function is stored.
    n.edit().lazy = true;
    return n;
}

Node LazyHStack(std::vector<Node> children, Alignment alignment, std::optional<double> spacing) {
    Node n = container("LazyHStack", std::move(children), alignment, spacing);
    n.edit().lazy = true;
    return n;
}

Node List(std::vector<Node> children) {
    Node n = container("List", std::move(children), Alignment::leading, {});
    n.edit().lazy = true;
    n.edit().scrolls = true;
    return n;
}

// Header and footer are added even when they are empty nodes, which keeps the positions fixed: the
// first child is the header, the last is the footer. Two rows give four children, with the rows at
// 1 and 2.
Node Section(Node header, std::vector<Node> children, Node footer) {
    std::vector<Node> all{std::move(header)};
    for (auto& c : children) all.push_back(std::move(c));
    all.push_back(std::move(footer));
    return container("Section", std::move(all), Alignment::leading, {});
}

// Scrolls like List but is not marked lazy.
Node Form(std::vector<Node> children) {
    Node n = container("Form", std::move(children), Alignment::leading, {});
    n.edit().scrolls = true;
    return n;
}

// The two functions are kept with the count and not called here. Both take an index, and count is
// captured once, so a changed collection needs a new node.
Node ForEach(size_t count, std::function<std::string(size_t)> idAt, std::function<Node(size_t)> row) {
    Node n = make("ForEach");
    auto desc = std::make_shared<ForEachSpec>();
    desc->count = count;
    desc->rowId = std::move(idAt);
    desc->row = std::move(row);
    n.edit().forEach = std::move(desc);
    return n;
}

Node Spacer(std::optional<double> minLength) {
    Node n = make("Spacer");
    // Recorded only when given, so a missing record means no minimum was asked for, while an
    // explicit 0 is still recorded.
    if (minLength) n.edit().modifiers.push_back({"minLength", {{"length", formatNumber(*minLength)}}});
    return n;
}

Node Divider() { return make("Divider"); }
Node Rectangle() { return make("Rectangle"); }
Node RoundedRectangle(double cornerRadius) {
    Node n = make("RoundedRectangle");
    n.edit().modifiers.push_back({"shape", {{"cornerRadius", formatNumber(cornerRadius)}}});
    return n;
}
Node Circle() { return make("Circle"); }
Node Capsule() { return make("Capsule"); }
Node ColorView(const Color& color) {
    Node n = make("Color");
    // Only the colour's name is kept in the node, and it is marked verbatim because it is not a
    // localization key.
    n.edit().text = color.name;
    n.edit().verbatim = true;
    return n;
}

namespace {
// Joins the names in order, putting a separator before a name once the result has content: red and
// blue give "red, blue", and an empty list gives an empty string.
std::string colorList(const std::vector<Color>& colors) {
    std::string out;
    for (auto& c : colors) out += (out.empty() ? "" : ", ") + c.name;
    return out;
}
}  // namespace

Node LinearGradient(std::vector<Color> colors, Alignment startPoint, Alignment endPoint) {
    Node n = make("LinearGradient");
    n.edit().modifiers.push_back(
        {"gradient", {{"colors", colorList(colors)}, {"startPoint", describe(startPoint)}, {"endPoint", describe(endPoint)}}});
    return n;
}

Node RadialGradient(std::vector<Color> colors, Alignment center, double startRadius, double endRadius) {
    Node n = make("RadialGradient");
    n.edit().modifiers.push_back({"gradient",
                                  {{"colors", colorList(colors)},
                                   {"center", describe(center)},
                                   {"startRadius", formatNumber(startRadius)},
                                   {"endRadius", formatNumber(endRadius)}}});
    return n;
}

Node GeometryReader(std::function<Node(const GeometryProxy&)> content) {
    Node n = make("GeometryReader");
    n.edit().geometry = std::move(content);
    return n;
}

Node NavigationView(Node content) { return container("NavigationView", {std::move(content)}, Alignment::center, {}); }

// Storing the destination as a function means that building a link does not build the screen
// behind it, so screens can link to one another without endless construction.
Node NavigationLink(Node label, std::function<Node()> destination) {
    Node n = make("NavigationLink");
    n.edit().children = {std::move(label)};
    n.edit().destination = std::move(destination);
    return n;
}

Node NavigationLink(Node label, Binding<bool> isActive, std::function<Node()> destination) {
    Node n = NavigationLink(std::move(label), std::move(destination));
    // Only this overload sets linkActive; a link made without a binding leaves it empty.
    n.edit().linkActive = std::move(isActive);
    return n;
}

Node TabView(Binding<std::string> selection, std::vector<Node> pages, bool pageStyle) {
    Node n = container("TabView", std::move(pages), Alignment::center, {});
    // Borrows PickerSpec for its select and selected closures. Its options stay empty, as the
    // pages are the node's children, and it goes in tabSelection so that the node is not taken for
    // a picker.
    auto desc = std::make_shared<PickerSpec>();
    desc->selected = [selection] { return selection.get(); };
    desc->select = [selection](const std::string& tag) { selection.set(tag); };
    n.edit().tabSelection = std::move(desc);
    if (pageStyle) n.edit().modifiers.push_back({"tabViewStyle", {{"style", "page"}}});
    return n;
}

Node ProgressView(std::optional<double> value) {
    Node n = make("ProgressView");
    // An empty value means no known progress, which differs from 0. The number is stored
    // unclamped.
    n.edit().progress = value;
    return n;
}

Node ActivityIndicatorView(bool isAnimating) {
    Node n = make("ActivityIndicator");
    n.edit().modifiers.push_back({"activityIndicator", {{"animating", isAnimating ? "true" : "false"}}});
    return n;
}

Node ControllerRepresentable(std::string name, std::function<std::shared_ptr<ui::UIViewController>()> makeController,
                             std::function<void(ui::UIViewController&)> update) {
    Node n = make("Representable");
    n.edit().text = std::move(name);
    n.edit().verbatim = true;
    n.edit().makeController = std::move(makeController);
    n.edit().updateController = std::move(update);
    return n;
}

}  // namespace views

namespace views {

namespace {
// Carries a representable's view (and its coordinator) where the tree keeps controllers.
class RepresentedViewController : public ui::UIViewController {
public:
    RepresentedViewController(std::shared_ptr<void> coordinator, std::shared_ptr<ui::UIView> view)
        : coordinator(std::move(coordinator)), made_(std::move(view)) {}
    std::string className() const override { return "ViewRepresentable"; }
    // Falls back to a blank view when there was no view factory or it returned null, so setView
    // never receives null here.
    void loadView() override { setView(made_ ? made_ : std::make_shared<ui::UIView>()); }
    // Public so that the update closure in ViewRepresentable can hand it back to the caller's
    // code. The controller shares ownership, which keeps the coordinator alive at least as long as
    // the controller.
    std::shared_ptr<void> coordinator;

private:
    std::shared_ptr<ui::UIView> made_;
};
}  // namespace

Node ViewRepresentable(std::string name, std::function<std::shared_ptr<void>()> makeCoordinator,
                       std::function<std::shared_ptr<ui::UIView>(const std::shared_ptr<void>&)> makeView,
                       std::function<void(ui::UIView&, const std::shared_ptr<void>&)> update) {
    return ControllerRepresentable(
        std::move(name),
        [makeCoordinator, makeView]() -> std::shared_ptr<ui::UIViewController> {
            // The coordinator must exist first because makeView receives it. With no coordinator
            // factory it is null, and makeView and update are then given that null.
            auto coordinator = makeCoordinator ? makeCoordinator() : nullptr;
            auto view = makeView ? makeView(coordinator) : nullptr;
            return std::make_shared<RepresentedViewController>(coordinator, view);
        },
        [update](ui::UIViewController& controller) {
            // The cast is unchecked, so this closure may only be given a controller produced by a
            // ViewRepresentable's make closure, as the one stored beside it in the same node does.
            auto& represented = static_cast<RepresentedViewController&>(controller);
            if (update) update(*represented.view(), represented.coordinator);
        });
}

// Adapts the form without a coordinator by passing no coordinator factory and ignoring the null
// argument.
Node ViewRepresentable(std::string name, std::function<std::shared_ptr<ui::UIView>()> makeView,
                       std::function<void(ui::UIView&)> update) {
    return ViewRepresentable(
        std::move(name), nullptr, [makeView](const std::shared_ptr<void>&) { return makeView ? makeView() : nullptr; },
        [update](ui::UIView& v, const std::shared_ptr<void>&) {
            // The wrapping closure is never empty, so the check in the general overload always
            // passes; a missing update has to be caught here.
            if (update) update(v);
        });
}

}  // namespace views
