#pragma once
// The content of a start-screen alert: title, optional message and up to two buttons by role.
// Texts are localized by whoever builds it.
#include <functional>
#include <optional>
#include <string>

namespace kestrova {

struct LaunchAlertButton {
    enum class Kind { defaultButton, cancel, destructive };
    Kind kind = Kind::defaultButton;
    std::string title;
    std::function<void()> action;
};

struct LaunchAlert {
    std::string title;
    std::optional<std::string> message;
    std::optional<LaunchAlertButton> primaryButton;
    std::optional<LaunchAlertButton> secondaryButton;

    // Title then message, no separator.
    std::string id() const { return title + message.value_or(""); }
    friend bool operator==(const LaunchAlert& a, const LaunchAlert& b) { return a.id() == b.id(); }
};

}  // namespace kestrova
