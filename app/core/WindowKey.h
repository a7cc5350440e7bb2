#pragma once
// The screen's window, handed down the view tree: hosts of screens that need it write it into the
// root view's environment, and views below read it. Held weakly; reading where nobody wrote it, or
// after the window is gone, gives none.
#include <memory>

#include "platform/views/Environment.h"

namespace ui {
class UIWindow;
}

namespace kestrova {

struct WindowKey {
    struct Value {
        std::weak_ptr<ui::UIWindow> value;
    };
    static Value defaultValue() { return {}; }
};

inline std::shared_ptr<ui::UIWindow> window(const views::EnvironmentValues& environment) {
    return environment.get<WindowKey>().value.lock();
}

inline void setWindow(views::EnvironmentValues& environment, const std::shared_ptr<ui::UIWindow>& window) {
    environment.set<WindowKey>(WindowKey::Value{window});
}

}  // namespace kestrova
