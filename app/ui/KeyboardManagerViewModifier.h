#pragma once
// Keeps the focused text field of a screen above the keyboard. `KeyboardListener` watches the
// keyboard and text-field notifications and works out how far the field has to move: it scrolls
// the field's scroll view when there is one, or publishes the offset that
// `KeyboardManagerViewModifier` gives the whole content, animated with the keyboard. A tap on
// the content ends editing.
#include <memory>

#include "app/core/WindowKey.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/ui/Geometry.h"
#include "platform/views/Modifiers.h"
#include "platform/views/State.h"

namespace ui {
class UIWindow;
class UITextField;
class UIScrollView;
}  // namespace ui

namespace kestrova {

class KeyboardListener : public std::enable_shared_from_this<KeyboardListener> {
public:
    struct KeyboardInfos {
        double duration = 0;  // seconds
        double offsetY = 0;   // 0: the content's own place; negative: moved up
        friend bool operator==(const KeyboardInfos&, const KeyboardInfos&) = default;
    };

    // Takes the key window of the connected scenes (none when no window is key yet) and listens
    // for the keyboard's will-change-frame and will-hide and the fields' begin and end of editing.
    KeyboardListener();
    KeyboardListener(const KeyboardListener&) = delete;
    KeyboardListener& operator=(const KeyboardListener&) = delete;

    const std::shared_ptr<ui::UIWindow> window;
    std::weak_ptr<ui::UITextField> currentTextField;
    std::weak_ptr<ui::UIScrollView> currentScrollView;
    // Emits, on the posting thread, each time the content has to move.
    reactive::PassthroughSubject<KeyboardInfos, reactive::Never> keyboardInfosPublisher;

    void handleKeyboardNotification(const foundation::Notification& notification);
    void handleTextfieldBeginEditingNotification(const foundation::Notification& notification);
    void handleTextfieldEndEditingNotification(const foundation::Notification& notification);

private:
    void moveFieldAboveKeyboard(const ui::UIWindow& window, const ui::CGRect& keyboardFrame, double duration);
    // Released with the listener: a released listener receives nothing.
    std::vector<foundation::NotificationObserverToken> observers_;
};

struct KeyboardManagerViewModifier {
    views::Environment<WindowKey::Value> window{views::EnvironmentKey<WindowKey>{}};
    views::State<double> offsetY{0.0};
    // Each new modifier value makes a listener; the one kept with the view's state is in use.
    views::State<std::shared_ptr<KeyboardListener>> listener{std::make_shared<KeyboardListener>()};

    views::Node body(const views::Node& content) const;
};

// `.modifier(KeyboardManagerViewModifier())`.
views::NodeModifier keyboardManager();

}  // namespace kestrova
