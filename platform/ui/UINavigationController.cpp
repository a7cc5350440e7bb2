/*
 * Keeps a stack of view controllers and moves from one stack to another. Push, pop, replace and
 * the back gesture each work out the complete new stack and hand it to transition(), which updates
 * containment, sends the appearance calls, swaps the views and tells the delegate. All of that
 * happens before the call returns, whatever the animated flag says. The bar takes its starting
 * look from a process-wide proxy.
 */
#include "platform/ui/UINavigationController.h"

#include <algorithm>

namespace ui {

UINavigationBarAppearanceProxy& UINavigationBar::appearance() {
    static UINavigationBarAppearanceProxy proxy;
    return proxy;
}

// Values are copied once, so a later change to the proxy does not reach this bar. An unset
// translucency leaves the member's own default of true.
UINavigationBar::UINavigationBar() {
    const auto& proxy = appearance();
    standardAppearance = proxy.standardAppearance;
    scrollEdgeAppearance = proxy.scrollEdgeAppearance;
    compactAppearance = proxy.compactAppearance;
    barTintColor = proxy.barTintColor;
    tintColor = proxy.tintColor;
    backgroundColor = proxy.backgroundColor;
    titleTextAttributes = proxy.titleTextAttributes;
    largeTitleTextAttributes = proxy.largeTitleTextAttributes;
    shadowImage = proxy.shadowImage;
    if (proxy.isTranslucent) isTranslucent = *proxy.isTranslucent;
    frame = CGRect{{0, kDefaultSafeAreaInsets.top}, {kDefaultScreenSize.width, 44}};
}

UINavigationController::UINavigationController() : bar_(std::make_shared<UINavigationBar>()) {}

// The root goes directly onto the stack because transition() calls shared_from_this(), which
// cannot work during construction. A later transition adopts it as a child if it is still on the
// stack.
UINavigationController::UINavigationController(std::shared_ptr<UIViewController> root) : UINavigationController() {
    if (root) stack_.push_back(std::move(root));
}

// The stack is set only after make_shared has returned, when shared_from_this() works, so the root
// goes through a full transition.
std::shared_ptr<UINavigationController> UINavigationController::make(std::shared_ptr<UIViewController> root) {
    auto nav = std::make_shared<UINavigationController>();
    if (root) nav->setViewControllers({std::move(root)}, false);
    return nav;
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
    if (auto presented = presentedViewController()) return presented;
    return topViewController();
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::childrenShowing() const {
    if (stack_.empty()) return {};
    return {stack_.back()};
}

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& controller, bool animated) {
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
    auto next = stack_;
    next.push_back(controller);
    transition(std::move(next), animated, false);
}

// The last controller is never popped. Holding the popped one here keeps it alive for the caller
// after the stack lets go of it.
std::shared_ptr<UIViewController> UINavigationController::popViewController(bool animated) {
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    auto next = stack_;
    next.pop_back();
    transition(std::move(next), animated, false);
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewController(bool animated) {
    if (stack_.size() < 2) return {};
    std::vector<std::shared_ptr<UIViewController>> popped(stack_.begin() + 1, stack_.end());
    transition({stack_.front()}, animated, false);
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(
    const std::shared_ptr<UIViewController>& target, bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), target);
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    // With A, B, C, D on the stack and B as target, this returns C and D and keeps A and B. A
    // target that is missing or already on top changes nothing.
    std::vector<std::shared_ptr<UIViewController>> popped(it + 1, stack_.end());
    transition(std::vector<std::shared_ptr<UIViewController>>(stack_.begin(), it + 1), animated, false);
    return popped;
}

void UINavigationController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers,
                                                bool animated) {
    // Duplicates would put one controller twice on the stack; keep its last place.
    std::vector<std::shared_ptr<UIViewController>> unique;
    for (size_t i = 0; i < controllers.size(); ++i) {
        if (!controllers[i]) continue;
        // Looks for the same controller further on: A, B, A becomes B, A. Nulls are dropped above
        // because transition() dereferences every entry.
        if (std::find(controllers.begin() + static_cast<std::ptrdiff_t>(i) + 1, controllers.end(), controllers[i]) ==
            controllers.end())
            unique.push_back(controllers[i]);
    }
    transition(std::move(unique), animated, false);
}

void UINavigationController::loadView() {
    UIViewController::loadView();
    view()->frame = CGRect{{0, 0}, kDefaultScreenSize};
    // A stack set before the view was loaded gets its view here, since transition() swaps views
    // only once the container's is loaded. Nothing was showing, so there is no previous
    // controller.
    showTopView(nullptr);
}

void UINavigationController::showTopView(const std::shared_ptr<UIViewController>& previous) {
    auto container = view();
    // A view that has since been moved to another superview is left where it is.
    if (previous && previous->isViewLoaded() && previous->view()->superview() == container)
        previous->view()->removeFromSuperview();
    if (auto top = topViewController()) {
        auto v = top->view();
        v->frame = container->bounds();
        container->addSubview(v);
    }
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) { barHidden_ = hidden; }

bool UINavigationController::showsBackButton() const {
    if (barHidden_ || stack_.size() < 2) return false;
    return !stack_.back()->navigationItem().hidesBackButton;
}

bool UINavigationController::tapBackButton() {
    if (!showsBackButton()) return false;
    popViewController(true);
    return true;
}

// Unlike the back button, the swipe also works while the bar is hidden. It is refused as long as
// transition_ is set, for instance from inside a will-show callback.
bool UINavigationController::performBackGesture() {
    if (!interactivePopGestureEnabled || stack_.size() < 2 || transition_) return false;
    // A screen that hides its back button (a save on its way) keeps the edge swipe from going back too.
    if (stack_.back()->navigationItem().hidesBackButton) return false;
    auto next = stack_;
    next.pop_back();
    transition(std::move(next), true, true);
    return true;
}

// Requires a stack without nulls and a controller owned by a shared_ptr. An empty stack is
// allowed: there is then no new top, and the delegate is not called.
void UINavigationController::transition(std::vector<std::shared_ptr<UIViewController>> newStack, bool animated,
                                        bool interactive) {
    auto self = std::static_pointer_cast<UINavigationController>(shared_from_this());
    // The old stack and top must be read before stack_ is replaced; the steps below compare
    // against them.
    auto oldStack = stack_;
    auto from = topViewController();
    auto to = newStack.empty() ? nullptr : newStack.back();

    for (auto& c : newStack) {
        if (c->parent().get() != this) addChild(c);
    }
    stack_ = newStack;

    // Read once, so each begin call below gets its matching end call even if a callback changes
    // the visibility.
    const bool visible = isVisible();
    // Kept here as well: a delegate may change the stack again from its did-show callback, which
    // runs a transition of its own inside this one and leaves `transition_` to that one.
    std::shared_ptr<UIViewControllerTransitionCoordinator> coordinator;
    // When the top stays the same, as in going from A, B, C to A, C, only containment changes: B
    // leaves its parent, with no coordinator, appearance calls or delegate calls.
    if (from != to) {
        coordinator = std::make_shared<UIViewControllerTransitionCoordinator>(from, to, animated, interactive);
        transition_ = coordinator;
        if (auto d = delegate.lock(); d && to) d->navigationControllerWillShow(*this, to, animated);
        if (visible) {
            if (from) from->beginAppearanceTransition(false, animated);
            if (to) to->beginAppearanceTransition(true, animated);
        }
    }
    // Controllers that left the stack leave the containment too.
    for (auto& c : oldStack) {
        // The old top is passed over here, because it must stay contained until its appearance
        // calls have ended.
        if (std::find(stack_.begin(), stack_.end(), c) == stack_.end() && c != from) c->removeFromParent();
    }
    if (from != to) {
        if (visible) {
            if (from) from->endAppearanceTransition();
            if (to) to->endAppearanceTransition();
        }
        // After a push the old top is still on the stack and remains a child; after a pop it
        // leaves here.
        if (from && std::find(stack_.begin(), stack_.end(), from) == stack_.end()) from->removeFromParent();
        if (to) to->didMoveToParent(self);
        if (isViewLoaded()) showTopView(from);
        if (auto d = delegate.lock(); d && to) d->navigationControllerDidShow(*this, to, animated);
        if (transition_ == coordinator) transition_.reset();
        // By now transition_ no longer holds this coordinator, so it does not block a new back
        // gesture.
        coordinator->finish();
    }
}

}  // namespace ui
