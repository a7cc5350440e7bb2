/*
 * Tracks the one focused responder by its id and derives the keyboard's visibility from focus
 * changes. Taking focus first runs the old responder's resign callback, then the new one's focus
 * callback, and posts the show notifications only if the keyboard was hidden. Resigning runs the
 * callback and then posts the hide notifications. Callbacks may call back into the keyboard, so
 * focus is cleared before a resign callback runs and checked again before visibility changes.
 */
#include "platform/ui/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"

namespace ui {

namespace {
std::optional<CGRect> frameUnder(const foundation::Notification& notification, const std::string& key) {
    auto x = notification.value<double>(key + ".x");
    auto y = notification.value<double>(key + ".y");
    auto w = notification.value<double>(key + ".width");
    auto h = notification.value<double>(key + ".height");
    // A frame missing any of its four numbers, or holding one that does not read as a double,
    // counts as no frame.
    if (!x || !y || !w || !h) return std::nullopt;
    return CGRect{{*x, *y}, {*w, *h}};
}
}  // namespace

std::optional<CGRect> keyboardFrameEnd(const foundation::Notification& notification) {
    return frameUnder(notification, UIKeyboardFrameEndUserInfoKey);
}

std::optional<CGRect> keyboardFrameBegin(const foundation::Notification& notification) {
    return frameUnder(notification, UIKeyboardFrameBeginUserInfoKey);
}

void putFrame(foundation::NotificationUserInfo& info, const std::string& key, const CGRect& frame) {
    info[key + ".x"] = frame.origin.x;
    info[key + ".y"] = frame.origin.y;
    info[key + ".width"] = frame.size.width;
    info[key + ".height"] = frame.size.height;
}

Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    return keyboard;
}

// Hidden means just below the screen at full size: with the default height of 844, y is 508 when
// shown (844 - 336) and 844 when hidden.
CGRect Keyboard::frameWhen(bool visible) const {
    const double y = visible ? kDefaultScreenSize.height - kHeight : kDefaultScreenSize.height;
    return CGRect{{0, y}, {kDefaultScreenSize.width, kHeight}};
}

CGRect Keyboard::frame() const { return frameWhen(visible_); }

void Keyboard::becomeFirstResponder(std::string responderId, std::function<void()> onResign,
                                    std::function<void()> onFocus) {
    // Focusing the same responder again only replaces its resign callback: onFocus does not run
    // and nothing is posted.
    if (responder_ == responderId) {
        onResign_ = std::move(onResign);
        return;
    }
    if (!responder_.empty()) {
        // Taken out and cleared before the call, so a callback that resigns again finds no focus
        // and returns at once.
        auto previous = std::move(onResign_);
        responder_.clear();
        if (previous) previous();
    }
    responder_ = std::move(responderId);
    onResign_ = std::move(onResign);
    if (onFocus) onFocus();
    // Focus moving between two fields leaves the keyboard up and posts nothing. The responder is
    // checked because onFocus may already have given focus up.
    if (!visible_ && !responder_.empty()) {
        // Set before posting, so observers that ask for isVisible or frame get the final state.
        visible_ = true;
        const auto begin = frameWhen(false), end = frameWhen(true);
        post(UIKeyboardWillChangeFrameNotification, begin, end);
        post(UIKeyboardWillShowNotification, begin, end);
        post(UIKeyboardDidShowNotification, begin, end);
        post(UIKeyboardDidChangeFrameNotification, begin, end);
    }
}

void Keyboard::resignFirstResponder() {
    if (responder_.empty()) return;
    auto previous = std::move(onResign_);
    responder_.clear();
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    onResign_ = nullptr;
    if (previous) previous();
    // If the callback handed focus to another responder, the keyboard stays up and no hide
    // notifications go out.
    if (visible_ && responder_.empty()) {
        visible_ = false;
        const auto begin = frameWhen(true), end = frameWhen(false);
        post(UIKeyboardWillChangeFrameNotification, begin, end);
        post(UIKeyboardWillHideNotification, begin, end);
        post(UIKeyboardDidHideNotification, begin, end);
        post(UIKeyboardDidChangeFrameNotification, begin, end);
    }
}

void Keyboard::resign(const std::string& responderId) {
    // A late call from a field that has already lost focus must not take it from the current one.
    if (!responder_.empty() && responder_ == responderId) resignFirstResponder();
}

// Drops the focus silently: no resign callback runs and no notification is posted.
void Keyboard::reset() {
    responder_.clear();
    onResign_ = nullptr;
    visible_ = false;
}

void Keyboard::post(const std::string& name, const CGRect& begin, const CGRect& end) {
    foundation::NotificationUserInfo info{{UIKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
                                          {UIKeyboardAnimationCurveUserInfoKey, kAnimationCurve}};
    putFrame(info, UIKeyboardFrameBeginUserInfoKey, begin);
    putFrame(info, UIKeyboardFrameEndUserInfoKey, end);
    foundation::NotificationCenter::defaultCenter().post(name, nullptr, std::move(info));
}

}  // namespace ui
