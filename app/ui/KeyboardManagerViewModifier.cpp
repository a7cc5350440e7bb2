/*
 * Keeps the text field being edited visible above the keyboard. The listener remembers the field
 * when editing begins, and on a keyboard frame change it works out how far that field must move.
 * If a scroll view surrounds the field, it is scrolled and inset; otherwise an offset is
 * published, which the modifier applies to its content over the keyboard's own duration. The end
 * of editing resets the scroll view, and a hiding keyboard publishes an offset of 0.
 */
#include "app/ui/KeyboardManagerViewModifier.h"

#include <algorithm>

#include "platform/lumaform/Design.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {
std::shared_ptr<ui::UIWindow> keyWindowOfConnectedScenes() {
    for (auto& window : ui::UIApplication::shared().windows()) {
        if (window->isKeyWindow()) return window;
    }
    // With no key window the listener cannot place a field and answers frame changes with an
    // offset of 0.
    return nullptr;
}
}  // namespace

KeyboardListener::KeyboardListener() : window(keyWindowOfConnectedScenes()) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The callbacks capture a plain `this`, so the registrations must not outlive the listener.
    auto onKeyboard = [this](const foundation::Notification& n) { handleKeyboardNotification(n); };
    observers_.push_back(center.addObserver(ui::UIKeyboardWillChangeFrameNotification, onKeyboard));
    observers_.push_back(center.addObserver(ui::UIKeyboardWillHideNotification, onKeyboard));
    observers_.push_back(center.addObserver(ui::UITextFieldTextDidBeginEditingNotification, [this](const auto& n) {
        handleTextfieldBeginEditingNotification(n);
    }));
    observers_.push_back(center.addObserver(ui::UITextFieldTextDidEndEditingNotification, [this](const auto& n) {
        handleTextfieldEndEditingNotification(n);
    }));
}

void KeyboardListener::handleKeyboardNotification(const foundation::Notification& notification) {
    std::optional<double> duration;
    // The duration may be stored as a floating-point or an integer value, and each is read only as
    // its own type.
    if (auto d = notification.value<double>(ui::UIKeyboardAnimationDurationUserInfoKey)) duration = *d;
    else if (auto i = notification.value<std::int64_t>(ui::UIKeyboardAnimationDurationUserInfoKey)) duration = static_cast<double>(*i);
    if (!duration) return;  // nothing to animate with: ignored entirely
    auto end = ui::keyboardFrameEnd(notification);
    if (end && window && notification.name == ui::UIKeyboardWillChangeFrameNotification) {
        moveFieldAboveKeyboard(*window, *end, *duration);
        return;
    }
    // Reached when the keyboard hides, and also when a frame change has no end frame or there is
    // no window.
    keyboardInfosPublisher.send(KeyboardInfos{*duration, 0});
}

void KeyboardListener::handleTextfieldBeginEditingNotification(const foundation::Notification& notification) {
    currentTextField = notification.object ? ui::textFieldOf(notification) : nullptr;
}

void KeyboardListener::handleTextfieldEndEditingNotification(const foundation::Notification&) {
    currentTextField.reset();
    // `weak_from_this` works only for a listener owned by a `shared_ptr`. The weak pointer lets
    // the listener go away while the animation is still running.
    std::weak_ptr<KeyboardListener> weak = weak_from_this();
    ui::UIView::animate(
        0.25,
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto scroll = self->currentScrollView.lock()) {
                scroll->setContentOffset({0, 0}, false);
                scroll->contentInset = {};
            }
        },
        [weak](bool finished) {
            auto self = weak.lock();
            // An interrupted animation keeps the reference to the scroll view.
            if (self && finished) self->currentScrollView.reset();
        });
}

void KeyboardListener::moveFieldAboveKeyboard(const ui::UIWindow& w, const ui::CGRect& k, double duration) {
    auto field = currentTextField.lock();
    if (!field) return;
    auto controller = field->nearestViewController();
    if (!controller) return;
    auto superview = field->superview();
    if (!superview) return;
    auto root = controller->view();
    // The field is measured twice: `fw` in the window, to compare with the keyboard, and `fc`
    // beside the root view, for the limit at the top.
    const ui::CGRect fw = superview->convert(field->frame, &w);
    auto rootSuperview = root->superview();
    const ui::CGRect fc = superview->convert(field->frame, rootSuperview ? rootSuperview.get() : &w);
    const double p = lumaform::LumaformConstant::defaultPadding;

    // The keyboard's frame is extended upwards by the padding, which leaves a gap above it. If the
    // padding were 16, a keyboard from 500 to 800 in a window 800 high would give an overlap of
    // 316.
    const ui::CGRect grown{{k.minX(), k.minY() - p}, {k.width(), k.height() + p}};
    const auto overlapRect = grown.intersection(w.frame);
    const double overlap = overlapRect ? overlapRect->height() : 0;

    double statusBar = 0;
    if (auto scene = w.windowScene(); scene && scene->statusBarManager) statusBar = scene->statusBarManager->statusBarFrame.height();
    double navigationBar = 0;
    if (auto nav = controller->navigationController()) navigationBar = nav->navigationBarView()->frame.height();
    const double margin = root->layoutMargins().bottom;

    // The field's top stays 5 points below the bars (or the bottom margin, when larger).
    const double upperLimit = fc.minY() - (std::max(margin, statusBar + navigationBar) + 5);
    // With that overlap the free area ends at 484, so a field ending at 600 with no margin needs
    // to move 116.
    const double needed = margin + fw.maxY() - (w.frame.height() - overlap);
    // The upper limit wins over clearing the keyboard: a tall field may stay partly covered so
    // that its top remains in view.
    const double shift = std::min(needed, upperLimit);
    // The field is already clear or has no room to rise, so the present position is kept.
    if (shift <= 0) return;

    // Walks outwards from the field and stops at the innermost scroll view.
    for (auto view = superview; view; view = view->superview()) {
        auto scroll = std::dynamic_pointer_cast<ui::UIScrollView>(view);
        if (!scroll) continue;
        // Remembered so that the end of editing can reset its offset and inset.
        currentScrollView = scroll;
        scroll->setContentOffset({scroll->contentOffset.x, std::max(scroll->contentOffset.y + shift, 0.0)}, true);
        if (auto parent = scroll->superview()) {
            const ui::CGRect r = parent->convert(scroll->frame, &w);
            // Only the covered part of the scroll view counts: the space between its bottom and
            // the window's is subtracted, and so is the safe area. With an overlap of 316 and 50
            // points below the scroll view, the inset is 266 before the safe area.
            scroll->contentInset.bottom = overlap - (w.frame.height() - r.maxY()) - scroll->safeAreaInsets().bottom;
        }
        return;
    }
    // Negative offsets move the content up. The lift is capped at the overlap without its padding:
    // for 316 and 16 the lowest value is -300, so with the root's top at 0 a shift of 116 gives
    // -116 and one of 350 gives -300.
    keyboardInfosPublisher.send(KeyboardInfos{duration, std::max(std::min(p - overlap, 0.0), root->frame.minY() - shift)});
}

views::Node KeyboardManagerViewModifier::body(const views::Node& content) const {
    // The closures below run after this call has returned, so they take copies of the window
    // reference and the offset state.
    auto windowValue = window.get().value;
    auto offset = offsetY;
    // The tap area wraps the offset content under a name of its own, so the content's
    // identifiers still name the content's own elements.
    return views::ZStack({content.offset(0, offsetY.get())})
        .onTapGesture([windowValue] {
            if (auto w = windowValue.lock()) w->endEditing(true);
        })
        .accessibilityIdentifier("keyboard_dismiss_area")
        .onReceive(listener.get()->keyboardInfosPublisher, [offset](const KeyboardListener::KeyboardInfos& infos) {
            views::withAnimation(views::Animation::linear(infos.duration), [&] { offset.set(infos.offsetY); });
        });
}

views::NodeModifier keyboardManager() { return views::modifier(KeyboardManagerViewModifier{}); }

}  // namespace kestrova
