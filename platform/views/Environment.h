#pragma once
// Values handed down the view tree: colour scheme, redaction, presentation mode, size
// category, environment objects by type and custom keys.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace views {

enum class ColorScheme { light, dark };

struct RedactionReasons {
    bool placeholder = false;
    bool isEmpty() const { return !placeholder; }
    static RedactionReasons none() { return {}; }
    static RedactionReasons placeholderReason() { return {true}; }
    friend bool operator==(const RedactionReasons&, const RedactionReasons&) = default;
};

enum class ContentSizeCategory {
    extraSmall, small, medium, large, extraLarge, extraExtraLarge, extraExtraExtraLarge,
    accessibilityMedium, accessibilityLarge, accessibilityExtraLarge, accessibilityExtraExtraLarge,
    accessibilityExtraExtraExtraLarge,
};

// The screen's way out: dismisses a presented screen or pops a pushed one.
struct PresentationMode {
    bool isPresented = false;
    std::function<void()> dismissAction;
    void dismiss() const {
        if (dismissAction) dismissAction();
    }
};

struct EnvironmentValues {
    ColorScheme colorScheme = ColorScheme::light;
    RedactionReasons redactionReasons;
    ContentSizeCategory sizeCategory = ContentSizeCategory::large;
    PresentationMode presentationMode;
    bool isEnabled = true;
    // Offsets of the scroll views that named their coordinate space, for geometry readers.
    std::map<std::string, std::pair<double, double>> coordinateSpaceOffsets;

    std::map<std::type_index, std::shared_ptr<void>> objects;
    std::map<std::type_index, std::any> custom;

    template <class T>
    std::shared_ptr<T> object() const {
        auto it = objects.find(std::type_index(typeid(T)));
        return it == objects.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    template <class T>
    void setObject(std::shared_ptr<T> object) {
        objects[std::type_index(typeid(T))] = std::move(object);
    }

    // A custom key is a type with `using Value = ...;` and `static Value defaultValue();`.
    template <class Key>
    typename Key::Value get() const {
        auto it = custom.find(std::type_index(typeid(Key)));
        if (it == custom.end()) return Key::defaultValue();
        return std::any_cast<typename Key::Value>(it->second);
    }
    template <class Key>
    void set(typename Key::Value value) {
        custom[std::type_index(typeid(Key))] = std::move(value);
    }
};

}  // namespace views
