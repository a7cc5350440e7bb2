/*
 * Plays the user's part in text input: typing, clearing, return, search and cancel, with the
 * delegate asked or told along the way. Gaining or losing focus calls the didBecome and didResign
 * hooks, which report the editing session. The search bar keeps its text in an inner field but
 * holds focus itself, so its notifications name that field. Setting text directly bypasses these
 * events.
 */
#include "platform/ui/UITextField.h"

#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"

namespace ui {

std::shared_ptr<UITextField> textFieldOf(const foundation::Notification& notification) {
    // Null when the object is empty or a view of another kind; the static cast needs an object
    // stored as shared_ptr<UIView>.
    return std::dynamic_pointer_cast<UITextField>(std::static_pointer_cast<UIView>(notification.object));
}

namespace {
// The parameter type turns a field pointer into the shared_ptr<UIView> that textFieldOf casts back
// from.
void postAbout(const std::string& name, std::shared_ptr<UIView> field) {
    foundation::NotificationCenter::defaultCenter().post(name, std::move(field), {});
}
}  // namespace

void UITextField::post(const std::string& name) { postAbout(name, weak_from_this().lock()); }

void UITextField::didBecomeFirstResponder() {
    auto keep = weak_from_this().lock();
    sendActions(UIControlEvents::editingDidBegin);
    if (auto d = delegate.lock()) d->textFieldDidBeginEditing(*this);
    post(UITextFieldTextDidBeginEditingNotification);
    // Then the keyboard's area comes up with what replaces the keyboard.
    if ((inputView || inputAccessoryView) && isFirstResponder()) {
        // Reached only if the listeners above left the field focused; otherwise the area would
        // outlive an editing session that has already ended.
        inputArea_ = std::make_shared<UIView>();
        inputArea_->frame = {{0, kDefaultScreenSize.height - 260}, {kDefaultScreenSize.width, 260}};
        if (inputAccessoryView) inputArea_->addSubview(inputAccessoryView);
        if (inputView) inputArea_->addSubview(inputView);
    }
}

void UITextField::didResignFirstResponder() {
    auto keep = weak_from_this().lock();
    sendActions(UIControlEvents::editingDidEnd);
    if (auto d = delegate.lock()) d->textFieldDidEndEditing(*this);
    post(UITextFieldTextDidEndEditingNotification);
    // Moved out first, so inputArea() is already null while the views leave.
    if (auto area = std::move(inputArea_)) {
        // Walks a copy, since each removal shortens the area's own list.
        for (auto& view : std::vector<std::shared_ptr<UIView>>(area->subviews())) view->removeFromSuperview();
    }
}

bool UITextField::showsLeftView() const {
    if (!leftView) return false;
    switch (leftViewMode) {
        case ViewMode::never: return false;
        case ViewMode::always: return true;
        case ViewMode::whileEditing: return isFirstResponder();
        case ViewMode::unlessEditing: return !isFirstResponder();
    }
    return false;
}

bool UITextField::userType(const std::string& typed) {
    if (!isEnabled || !isUserInteractionEnabled || inputView) return false;
    if (!isFirstResponder()) {
        if (auto d = delegate.lock(); d && !d->textFieldShouldBeginEditing(*this)) return false;
        if (!becomeFirstResponder()) return false;
    }
    auto keep = weak_from_this().lock();
    for (size_t i = 0; i < typed.size();) {
        // One character at a time, a UTF-8 sequence whole.
        size_t n = 1;
        while (i + n < typed.size() && (static_cast<unsigned char>(typed[i + n]) & 0xC0) == 0x80) ++n;
        // For "é", bytes C3 A9, the second matches the 10xxxxxx pattern, so n is 2 and the
        // delegate sees one whole character.
        std::string character = typed.substr(i, n);
        i += n;
        // The range is an empty one at the end of the text, counted in bytes: a pure insertion. A
        // refusal drops this character alone and typing goes on.
        if (auto d = delegate.lock(); d && !d->textFieldShouldChangeCharacters(*this, {text.size(), 0}, character))
            continue;
        text += character;
        sendActions(UIControlEvents::editingChanged);
        post(UITextFieldTextDidChangeNotification);
    }
    return true;
}

bool UITextField::userClear() {
    if (!isEnabled || !isUserInteractionEnabled) return false;
    if (auto d = delegate.lock(); d && !d->textFieldShouldClear(*this)) return false;
    text.clear();
    sendActions(UIControlEvents::editingChanged);
    post(UITextFieldTextDidChangeNotification);
    return true;
}

bool UITextField::userReturn() {
    if (!isFirstResponder()) return false;
    auto keep = weak_from_this().lock();
    // A refusal still counts as a handled key, but no exit action is sent and focus is not given
    // up here.
    if (auto d = delegate.lock(); d && !d->textFieldShouldReturn(*this)) return true;
    sendActions(UIControlEvents::editingDidEndOnExit);
    resignFirstResponder();
    return true;
}

UISearchBar::UISearchBar() : field_(std::make_shared<UITextField>()) {
    auto magnifier = std::make_shared<UIImageView>();
    magnifier->imageName = "magnifyingglass";
    magnifier->frame = {{0, 0}, {20, 20}};
    field_->leftView = magnifier;
    field_->leftViewMode = UITextField::ViewMode::always;
}

// The field is added here because a constructor has no shared_ptr to its own object yet, and
// insertSubview needs one to set the child's superview.
std::shared_ptr<UISearchBar> UISearchBar::make() {
    auto bar = std::make_shared<UISearchBar>();
    bar->addSubview(bar->field_);
    return bar;
}

void UISearchBar::setShowsCancelButton(bool shows, bool /*animated*/) { showsCancel_ = shows; }

void UISearchBar::didBecomeFirstResponder() {
    if (auto d = delegate.lock()) d->searchBarTextDidBeginEditing(*this);
    postAbout(UITextFieldTextDidBeginEditingNotification, field_);
}

void UISearchBar::didResignFirstResponder() {
    if (auto d = delegate.lock()) d->searchBarTextDidEndEditing(*this);
    postAbout(UITextFieldTextDidEndEditingNotification, field_);
}

void UISearchBar::edited(std::string newText) {
    field_->text = std::move(newText);
    if (auto d = delegate.lock()) d->searchBarTextDidChange(*this, field_->text);
}

bool UISearchBar::userType(const std::string& typed) {
    if (isHidden || !isUserInteractionEnabled) return false;
    auto keep = weak_from_this().lock();
    if (!isFirstResponder()) {
        if (auto d = delegate.lock(); d && !d->searchBarShouldBeginEditing(*this)) return false;
        if (!becomeFirstResponder()) return false;
    }
    for (size_t i = 0; i < typed.size();) {
        size_t n = 1;
        while (i + n < typed.size() && (static_cast<unsigned char>(typed[i + n]) & 0xC0) == 0x80) ++n;
        // Starts from the field's current text each time, so a change the delegate made after the
        // previous character is kept.
        edited(field_->text + typed.substr(i, n));
        i += n;
    }
    return true;
}

bool UISearchBar::userClear() {
    if (isHidden || !isUserInteractionEnabled) return false;
    edited("");
    return true;
}

void UISearchBar::userTapSearch() {
    auto keep = weak_from_this().lock();
    if (auto d = delegate.lock()) d->searchBarSearchButtonClicked(*this);
}

// Text, focus and the button are left as they are; what cancelling means is up to the delegate.
bool UISearchBar::userTapCancel() {
    if (!showsCancel_) return false;
    auto keep = weak_from_this().lock();
    if (auto d = delegate.lock()) d->searchBarCancelButtonClicked(*this);
    return true;
}

}  // namespace ui
