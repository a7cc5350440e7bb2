/*
 * Records each review request and, when there is a screen to put it on and no earlier notice is
 * still alive, adds a label there and schedules its removal on the main queue. The request list
 * and a weak link to the current label sit in one process-wide state behind a mutex. That link
 * decides whether the next request may show a notice.
 */
#include "platform/system/SKStoreReviewController.h"

#include <mutex>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/SystemTexts.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace sysui {

namespace {

struct State {
    std::mutex mutex;
    std::vector<ReviewRequest> requests;
    // Weak, so this state does not keep the label alive; an expired pointer means that no notice
    // is up.
    std::weak_ptr<ui::UILabel> notice;
};

State& state() {
    static State s;
    return s;
}

// The screen the person looks at: under the top presentation, the top of a navigation stack.
std::shared_ptr<ui::UIView> visibleContent(const std::shared_ptr<ui::UIWindow>& window) {
    if (!window) return nullptr;
    auto top = window->topViewController();
    // Navigation controllers can be nested, so the loop goes down until the top is something else.
    // An empty one ends the loop and its own view is used.
    while (auto nav = std::dynamic_pointer_cast<ui::UINavigationController>(top)) {
        auto inner = nav->topViewController();
        if (!inner) break;
        top = inner;
    }
    return top ? top->view() : std::shared_ptr<ui::UIView>(window);
}

}  // namespace

// Falls back to the built-in name when the bundle has no info dictionary, or its CFBundleName is
// missing, not a string or empty.
std::string SKStoreReviewController::noticeText() {
    std::string name = "kestrova";
    if (auto info = foundation::Bundle::main().infoDictionary()) {
        if (auto it = info->find("CFBundleName"); it != info->end()) {
            if (auto text = it->second.get<std::string>(); text && !text->empty()) name = *text;
        }
    }
    return ui::systemText("Enjoying %@? Rate it in the store.", name);
}

void SKStoreReviewController::requestReview(const std::shared_ptr<ui::UIWindowScene>& scene) {
    if (!scene) return;
    auto& s = state();
    ReviewRequest request{foundation::Date::now(), false};
    auto host = visibleContent(scene->keyWindow());
    std::lock_guard lock(s.mutex);
    if (host && !s.notice.lock()) {
        auto label = std::make_shared<ui::UILabel>();
        // Runs with the state's mutex held, so noticeText must not lock it: the mutex is not
        // recursive.
        label->text = noticeText();
        label->accessibilityIdentifier = noticeIdentifier;
        host->addSubview(label);
        s.notice = label;
        request.shown = true;
        // The timer holds its own label weakly, so it does nothing if that label is already gone
        // and cannot remove a later notice.
        std::weak_ptr<ui::UILabel> weak = label;
        dispatch::DispatchQueue::main().asyncAfter(noticeSeconds, [weak] {
            if (auto shown = weak.lock()) shown->removeFromSuperview();
        });
    }
    s.requests.push_back(request);
}

std::vector<ReviewRequest> SKStoreReviewController::requests() {
    std::lock_guard lock(state().mutex);
    return state().requests;
}

void SKStoreReviewController::reset() {
    std::lock_guard lock(state().mutex);
    state().requests.clear();
    if (auto label = state().notice.lock()) label->removeFromSuperview();
    state().notice.reset();
}

}  // namespace sysui
