#pragma once
// The software keyboard: which responder has focus, and the keyboard notifications (with the
// keyboard's begin and end frames, duration and curve) posted on the default notification centre.
#include <cstdint>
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
inline const std::string UIKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline const std::string UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
// User-info keys: a frame is given as four numbers (the key followed by ".x", ".y", ".width",
// ".height"); the animation duration in seconds; the curve as its raw value (7 for the keyboard's).
inline const std::string UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline const std::string UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline const std::string UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline const std::string UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

// Text fields post these with themselves as the object.
inline const std::string UITextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline const std::string UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
inline const std::string UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

// The frames carried by a keyboard notification, if it has them.
std::optional<CGRect> keyboardFrameEnd(const foundation::Notification& notification);
std::optional<CGRect> keyboardFrameBegin(const foundation::Notification& notification);
// Writes a frame under a key in the four-number form.
void putFrame(foundation::NotificationUserInfo& info, const std::string& key, const CGRect& frame);

class Keyboard {
public:
    static Keyboard& shared();

    static constexpr double kHeight = 336;
    static constexpr double kAnimationDuration = 0.25;
    static constexpr std::int64_t kAnimationCurve = 7;

    // A responder takes focus: the previous one resigns, `onFocus` runs (editing begins), then
    // the keyboard shows if hidden.
    void becomeFirstResponder(std::string responderId, std::function<void()> onResign,
                              std::function<void()> onFocus = nullptr);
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
    void post(const std::string& name, const CGRect& begin, const CGRect& end);
    CGRect frameWhen(bool visible) const;

    std::string responder_;
    std::function<void()> onResign_;
    bool visible_ = false;
};

}  // namespace ui
