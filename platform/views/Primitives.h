#pragma once
// The primitive views. Texts are localization keys unless made verbatim.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/views/Node.h"

namespace views {

// A text that is already what the user reads: never looked up (`Text(verbatim:)`).
struct Verbatim {
    std::string text;
};

Node EmptyView();
Node Text(std::string key);
Node TextVerbatim(std::string text);
Node Text(Verbatim text);
// Concatenated texts read as one.
Node TextConcat(std::vector<Node> parts);

Node Image(std::string name);
Node SystemImage(std::string systemName);
Node AsyncImage(std::string url, Node placeholder = Node());

Node Button(Node label, std::function<void()> action);
Node Button(std::string titleKey, std::function<void()> action);
Node Button(Verbatim title, std::function<void()> action);

Node TextField(std::string placeholderKey, Binding<std::string> text, std::function<void(bool)> onEditingChanged = nullptr,
               std::function<void()> onCommit = nullptr);
Node SecureField(std::string placeholderKey, Binding<std::string> text, std::function<void()> onCommit = nullptr);
// Fields whose placeholder is already localized.
Node TextField(Verbatim placeholder, Binding<std::string> text, std::function<void(bool)> onEditingChanged = nullptr,
               std::function<void()> onCommit = nullptr);
Node SecureField(Verbatim placeholder, Binding<std::string> text, std::function<void()> onCommit = nullptr);
Node TextEditor(Binding<std::string> text);

Node Toggle(std::string titleKey, Binding<bool> isOn);
Node Toggle(Node label, Binding<bool> isOn);

// A title with an icon; it reads as its title.
Node Label(std::string titleKey, std::string systemImage);
Node Label(Node title, Node icon);

// Options are (tag, label key); the selection is the tag.
Node Picker(std::string titleKey, Binding<std::string> selection, std::vector<std::pair<std::string, std::string>> options);
template <class T>
Node Picker(std::string titleKey, Binding<T> selection, std::vector<std::pair<T, std::string>> options,
            std::function<std::string(const T&)> tagOf);

Node Menu(Node label, std::vector<Node> items);

Node VStack(std::vector<Node> children);
Node VStack(Alignment alignment, std::optional<double> spacing, std::vector<Node> children);
Node HStack(std::vector<Node> children);
Node HStack(Alignment alignment, std::optional<double> spacing, std::vector<Node> children);
Node ZStack(std::vector<Node> children);
Node ZStack(Alignment alignment, std::vector<Node> children);
Node Group(std::vector<Node> children);

// Scroll views; the lazy stacks and the list materialise only a window of rows.
Node ScrollView(Node content, bool vertical = true, bool showsIndicators = true);
Node LazyVStack(std::vector<Node> children, Alignment alignment = Alignment::center, std::optional<double> spacing = {});
Node LazyHStack(std::vector<Node> children, Alignment alignment = Alignment::center, std::optional<double> spacing = {});
Node List(std::vector<Node> children);
Node Section(Node header, std::vector<Node> children, Node footer = Node());
// A settings-style form: a scrolling list of sections and rows, all materialised.
Node Form(std::vector<Node> children);

// Rows by id: the id keeps a row's state and its appear/disappear across changes.
Node ForEach(size_t count, std::function<std::string(size_t)> idAt, std::function<Node(size_t)> row);
template <class T, class IdFn, class RowFn>
Node ForEach(const std::vector<T>& items, IdFn id, RowFn row) {
    auto shared = std::make_shared<std::vector<T>>(items);
    return ForEach(
        shared->size(), [shared, id](size_t i) { return std::string(id((*shared)[i])); },
        [shared, row](size_t i) { return Node(row((*shared)[i])); });
}

Node Spacer(std::optional<double> minLength = {});
Node Divider();

Node Rectangle();
Node RoundedRectangle(double cornerRadius);
Node Circle();
Node Capsule();
Node ColorView(const Color& color);

// Gradients fill their space like a colour; points are unit points ("top", "bottomTrailing").
Node LinearGradient(std::vector<Color> colors, Alignment startPoint, Alignment endPoint);
Node RadialGradient(std::vector<Color> colors, Alignment center, double startRadius, double endRadius);

Node GeometryReader(std::function<Node(const GeometryProxy&)> content);

Node NavigationView(Node content);
Node NavigationLink(Node label, std::function<Node()> destination);
Node NavigationLink(Node label, Binding<bool> isActive, std::function<Node()> destination);

// Pages chosen by tag (`.tag()` on each page; without one a page's tag is its index).
Node TabView(Binding<std::string> selection, std::vector<Node> pages, bool pageStyle = true);

Node ProgressView(std::optional<double> value = {});
Node ActivityIndicatorView(bool isAnimating = true);

// A platform controller inside the declarative tree.
Node ControllerRepresentable(std::string name, std::function<std::shared_ptr<ui::UIViewController>()> make,
                             std::function<void(ui::UIViewController&)> update = nullptr);

// A UIKit view inside the declarative tree: made once per identity, updated on every render,
// walked by the driver like any UIKit view. The coordinator (when given) is made before the view
// and lives as long as it.
Node ViewRepresentable(std::string name, std::function<std::shared_ptr<ui::UIView>()> make,
                       std::function<void(ui::UIView&)> update = nullptr);
Node ViewRepresentable(std::string name, std::function<std::shared_ptr<void>()> makeCoordinator,
                       std::function<std::shared_ptr<ui::UIView>(const std::shared_ptr<void>&)> make,
                       std::function<void(ui::UIView&, const std::shared_ptr<void>&)> update);
template <class View, class Coordinator>
Node ViewRepresentable(std::string name, std::function<std::shared_ptr<Coordinator>()> makeCoordinator,
                       std::function<std::shared_ptr<View>(const std::shared_ptr<Coordinator>&)> make,
                       std::function<void(View&, Coordinator&)> update = nullptr) {
    return ViewRepresentable(
        std::move(name), [makeCoordinator] { return std::static_pointer_cast<void>(makeCoordinator()); },
        [make](const std::shared_ptr<void>& c) -> std::shared_ptr<ui::UIView> {
            return make(std::static_pointer_cast<Coordinator>(c));
        },
        [update](ui::UIView& v, const std::shared_ptr<void>& c) {
            if (update) update(static_cast<View&>(v), *std::static_pointer_cast<Coordinator>(c));
        });
}

template <class T>
Node Picker(std::string titleKey, Binding<T> selection, std::vector<std::pair<T, std::string>> options,
            std::function<std::string(const T&)> tagOf) {
    std::vector<std::pair<std::string, std::string>> tagged;
    auto values = std::make_shared<std::vector<std::pair<T, std::string>>>(options);
    for (auto& [value, label] : options) tagged.emplace_back(tagOf(value), label);
    Binding<std::string> byTag(
        [selection, tagOf] { return tagOf(selection.get()); },
        [selection, values, tagOf](std::string tag) {
            for (auto& [value, label] : *values) {
                if (tagOf(value) == tag) {
                    selection.set(value);
                    return;
                }
            }
        });
    return Picker(std::move(titleKey), byTag, std::move(tagged));
}

}  // namespace views
