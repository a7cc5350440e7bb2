#pragma once
// The software keyboard: which responder has focus, and the will-show / will-hide
// notifications (with the keyboard's frame) posted on the default notification centre.
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Notification.h"
#include "platform/ui/Geometry.h"

namespace ui {

inline const std::string UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline const std::string UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline const std::string UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline const std::string UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// User-info keys: the end frame is given as four numbers; the animation duration in seconds.
inline const std::string UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline const std::string UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

// The end frame carried by a keyboard notification, if it has one.
std::optional<CGRect> keyboardFrameEnd(const foundation::Notification& notification);

class Keyboard {
public:
    static Keyboard& shared();

    static constexpr double kHeight = 336;
    static constexpr double kAnimationDuration = 0.25;

    // A responder takes focus: the previous one resigns, and the keyboard shows if hidden.
    void becomeFirstResponder(std::string responderId, std::function<void()> onResign);
    // The focused responder resigns and the keyboard hides; nothing happens without one.
    void resignFirstResponder();
    // The responder resigns only if it is the focused one.
    void resign(const std::string& responderId);

    bool isVisible() const { return visible_; }
    const std::string& firstResponder() const { return responder_; }
    CGRect frame() const;

    // Test isolation.
    void reset();

private:
    void post(const std::string& name);

    std::string responder_;
    std::function<void()> onResign_;
    bool visible_ = false;
};

}  // namespace ui
