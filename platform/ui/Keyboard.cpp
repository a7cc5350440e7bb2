#include "platform/ui/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"

namespace ui {

namespace {
const std::string kX = UIKeyboardFrameEndUserInfoKey + ".x";
const std::string kY = UIKeyboardFrameEndUserInfoKey + ".y";
const std::string kW = UIKeyboardFrameEndUserInfoKey + ".width";
const std::string kH = UIKeyboardFrameEndUserInfoKey + ".height";
}  // namespace

std::optional<CGRect> keyboardFrameEnd(const foundation::Notification& notification) {
    auto x = notification.value<double>(kX);
    auto y = notification.value<double>(kY);
    auto w = notification.value<double>(kW);
    auto h = notification.value<double>(kH);
    if (!x || !y || !w || !h) return std::nullopt;
    return CGRect{{*x, *y}, {*w, *h}};
}

Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    return keyboard;
}

CGRect Keyboard::frame() const {
    if (!visible_) return CGRect{{0, kDefaultScreenSize.height}, {kDefaultScreenSize.width, kHeight}};
    return CGRect{{0, kDefaultScreenSize.height - kHeight}, {kDefaultScreenSize.width, kHeight}};
}

void Keyboard::becomeFirstResponder(std::string responderId, std::function<void()> onResign) {
    if (responder_ == responderId) {
        onResign_ = std::move(onResign);
        return;
    }
    if (!responder_.empty()) {
        auto previous = std::move(onResign_);
        responder_.clear();
        if (previous) previous();
    }
    responder_ = std::move(responderId);
    onResign_ = std::move(onResign);
    if (!visible_) {
        visible_ = true;
        post(UIKeyboardWillShowNotification);
        post(UIKeyboardDidShowNotification);
    }
}

void Keyboard::resignFirstResponder() {
    if (responder_.empty()) return;
    auto previous = std::move(onResign_);
    responder_.clear();
    onResign_ = nullptr;
    if (previous) previous();
    if (visible_) {
        visible_ = false;
        post(UIKeyboardWillHideNotification);
        post(UIKeyboardDidHideNotification);
    }
}

void Keyboard::resign(const std::string& responderId) {
    if (!responder_.empty() && responder_ == responderId) resignFirstResponder();
}

void Keyboard::reset() {
    responder_.clear();
    onResign_ = nullptr;
    visible_ = false;
}

void Keyboard::post(const std::string& name) {
    auto f = frame();
    foundation::NotificationUserInfo info{{kX, f.origin.x},
                                          {kY, f.origin.y},
                                          {kW, f.size.width},
                                          {kH, f.size.height},
                                          {UIKeyboardAnimationDurationUserInfoKey, kAnimationDuration}};
    foundation::NotificationCenter::defaultCenter().post(name, nullptr, std::move(info));
}

}  // namespace ui
