/*
 * Builds a full-screen alert and turns a chosen action into a dismissal, then the action's
 * handler, then whatever waited for the answer.
 */
#include "platform/ui/UIAlertController.h"

#include <algorithm>
#include <utility>

namespace ui {

UIAlertController::UIAlertController(std::string title_, std::string message_, Style style)
    : message(std::move(message_)), style_(style) {
    title = std::move(title_);
    modalPresentationStyle = UIModalPresentationStyle::overFullScreen;
}

bool UIAlertController::select(const std::shared_ptr<UIAlertAction>& action) {
    if (!action || !action->isEnabled) return false;
    if (std::find(actions_.begin(), actions_.end(), action) == actions_.end()) return false;
    // Held by the closure so the alert outlives its dismissal; afterAnswer is emptied before it
    // runs, so it may set a new one.
    auto keep = std::static_pointer_cast<UIAlertController>(shared_from_this());
    dismiss(true, [action, keep] {
        if (action->handler) action->handler(*action);
        if (auto next = std::exchange(keep->afterAnswer, nullptr)) next();
    });
    return true;
}

}  // namespace ui
