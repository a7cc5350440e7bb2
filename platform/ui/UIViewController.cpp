/*
 * Runs a controller's life: its view is made on first use, appearance moves through paired begin
 * and end calls, and containment and modal presentation decide when those pairs run. Each begin
 * passes down to the children that are showing, and the matching end follows the same path.
 * Presentation links are kept on the topmost parent, so a nested controller climbs there before
 * presenting or dismissing. Parent and presenter links are weak while child and presented links
 * own their targets, which is why several methods hold themselves alive while they unlink.
 */
#include "platform/ui/UIViewController.h"

#include <algorithm>

#include "platform/ui/UINavigationController.h"

namespace ui {

// The animation runs at once, since end states are applied immediately; only the completion waits
// for finish().
void UIViewControllerTransitionCoordinator::animateAlongsideTransition(std::function<void()> animation,
                                                                       std::function<void()> completion) {
    if (animation) animation();
    if (completion) completions_.push_back(std::move(completion));
}

void UIViewControllerTransitionCoordinator::finish() {
    // The list is moved out first, so a completion that registers another one does not disturb
    // this loop; the new one waits for the next finish().
    auto completions = std::move(completions_);
    completions_.clear();
    for (auto& completion : completions) completion();
}

std::shared_ptr<UIView> UIViewController::view() {
    if (!view_) {
        loadView();
        // Covers a loadView() override that sets no view.
        if (!view_) view_ = std::make_shared<UIView>();
        adopt(view_);
        // view_ is already set here, so viewDidLoad() can call view() without loading again.
        viewDidLoad();
    }
    return view_;
}

void UIViewController::setView(std::shared_ptr<UIView> view) {
    view_ = std::move(view);
    adopt(view_);
}

void UIViewController::adopt(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    // The back link is weak and needs this controller to be owned by a shared_ptr; otherwise it
    // stays empty.
    view->controller_ = weak_from_this();
    // A root view fills the screen until its container places it, with the system's margins.
    if (view->frame.size == CGSize{}) view->frame = CGRect{{0, 0}, kDefaultScreenSize};
    view->directionalLayoutMargins = UIEdgeInsets{0, 16, 0, 16};
}

void UIViewController::loadView() { view_ = std::make_shared<UIView>(); }

// The guards make a repeated begin in the same direction do nothing, while the opposite direction
// may interrupt a transition halfway. The state changes before the callback, so a nested call from
// viewWillAppear() sees it.
void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    if (isAppearing) {
        if (appearance_ == Appearance::appeared || appearance_ == Appearance::appearing) return;
        // Forces loading, so viewDidLoad() comes before viewWillAppear().
        view();
        appearance_ = Appearance::appearing;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::disappeared || appearance_ == Appearance::disappearing) return;
        appearance_ = Appearance::disappearing;
        viewWillDisappear(animated);
    }
    // Kept for endAppearanceTransition(), which takes no argument of its own.
    pendingAnimated_ = animated;
    for (auto& child : childrenShowing()) child->beginAppearanceTransition(isAppearing, animated);
}

// Without a begin still open this returns early and leaves the children alone, so an unmatched end
// is harmless.
void UIViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::appearing) {
        appearance_ = Appearance::appeared;
        viewDidLayoutSubviews();
        viewDidAppear(pendingAnimated_);
    } else if (appearance_ == Appearance::disappearing) {
        appearance_ = Appearance::disappeared;
        viewDidDisappear(pendingAnimated_);
    } else {
        return;
    }
    for (auto& child : childrenShowing()) child->endAppearanceTransition();
}

// Only links the two; appearance callbacks wait for didMoveToParent(). A child of another parent
// is removed from it first, and adding it again to the same parent does nothing.
void UIViewController::addChild(const std::shared_ptr<UIViewController>& child) {
    if (!child || child.get() == this) return;
    if (auto old = child->parent()) {
        if (old.get() == this) return;
        child->removeFromParent();
    }
    child->willMoveToParent(shared_from_this());
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void UIViewController::removeFromParent() {
    auto parent = parent_.lock();
    if (!parent) return;
    // The parent's list may hold the last reference, and the erase below would then destroy this
    // object while it is still in use.
    auto keep = shared_from_this();
    movingFromParent_ = true;
    if (isVisible()) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
    auto& list = parent->children_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](auto& c) { return c.get() == this; }), list.end());
    parent_.reset();
    didMoveToParent(nullptr);
    movingFromParent_ = false;
}

// Catches up a child added to a parent already on screen, if childrenShowing() includes it. With a
// parent not yet visible, the child appears later through the parent's own transition.
void UIViewController::didMoveToParent(const std::shared_ptr<UIViewController>& parent) {
    if (!parent || !parent->isVisible() || isVisible()) return;
    auto showing = parent->childrenShowing();
    if (std::find(showing.begin(), showing.end(), shared_from_this()) == showing.end()) return;
    movingToParent_ = true;
    beginAppearanceTransition(true, false);
    endAppearanceTransition();
    movingToParent_ = false;
}

// The search starts at the parent, so a navigation controller does not find itself, and the
// nearest one wins.
std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    for (auto p = parent(); p; p = p->parent()) {
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(p)) return nav;
    }
    return nullptr;
}

std::shared_ptr<UIViewController> UIViewController::presentationRoot() {
    auto node = shared_from_this();
    while (auto p = node->parent()) node = p;
    return node;
}

const UIViewController* UIViewController::rootAncestor() const {
    const UIViewController* node = this;
    while (auto p = node->parent_.lock()) node = p.get();
    return node;
}

std::shared_ptr<UIViewController> UIViewController::presentedViewController() const {
    return rootAncestor()->presented_;
}

std::shared_ptr<UIViewController> UIViewController::presentingViewController() const {
    return rootAncestor()->presenting_.lock();
}

bool UIViewController::keepsPresenterVisible(UIModalPresentationStyle style) {
    return style != UIModalPresentationStyle::fullScreen;
}

void UIViewController::present(const std::shared_ptr<UIViewController>& controller, bool animated,
                               std::function<void()> completion) {
    auto root = presentationRoot();
    // As on the platform: a controller that already presents, or one already on screen,
    // cannot be presented again; the call does nothing.
    if (!controller || root->presented_ || controller->presenting_.lock()) return;
    // The resolved style is stored, so later checks of this controller see pageSheet.
    if (controller->modalPresentationStyle == UIModalPresentationStyle::automatic)
        controller->modalPresentationStyle = UIModalPresentationStyle::pageSheet;
    controller->presenting_ = root;
    root->presented_ = controller;
    // A delegate set before presenting stays: the controller made on first use is kept.
    if (!controller->presentationController_) {
        controller->presentationController_ = std::make_shared<UIPresentationController>(controller, root);
    }
    // A presentation controller made earlier by presentationController() has no presenter yet.
    controller->presentationController_->presenting_ = root;
    controller->beingPresented_ = true;
    const bool coversPresenter = !keepsPresenterVisible(controller->modalPresentationStyle);
    // With the presenter off screen, only the links are made and no appearance callbacks run.
    // Otherwise a fullScreen presentation gives: presenter will disappear, new one will appear,
    // presenter did disappear, new one did appear.
    if (root->isVisible()) {
        root->coveredByPresentation_ = coversPresenter;
        if (coversPresenter) root->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
        if (coversPresenter) root->endAppearanceTransition();
        controller->endAppearanceTransition();
    }
    controller->beingPresented_ = false;
    if (completion) completion();
}

// If A presents B and B presents C, dismiss() on B or on C removes C, and on A it removes both.
// With nothing to dismiss, the completion is not called.
void UIViewController::dismiss(bool animated, std::function<void()> completion) {
    auto root = presentationRoot();
    if (root->presented_) {
        root->dismissPresented(animated, std::move(completion));
    } else if (auto presenter = root->presenting_.lock()) {
        presenter->dismissPresented(animated, std::move(completion));
    }
}

void UIViewController::dismissPresented(bool animated, std::function<void()> completion) {
    auto keep = shared_from_this();
    std::vector<std::shared_ptr<UIViewController>> chain;
    for (auto c = presented_; c; c = c->presented_) chain.push_back(c);
    if (chain.empty()) return;
    // Topmost first. A controller already hidden by a fullScreen one above it has disappeared, so
    // its begin and end do nothing.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto& c = *it;
        c->beingDismissed_ = true;
        c->beginAppearanceTransition(false, animated);
    }
    // True only if presenting made this controller disappear, so a presenter that stayed visible
    // gets no second viewWillAppear().
    const bool reappear = coveredByPresentation_;
    coveredByPresentation_ = false;
    if (reappear) beginAppearanceTransition(true, animated);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto& c = *it;
        c->endAppearanceTransition();
        c->presenting_.reset();
        c->presented_.reset();
        c->coveredByPresentation_ = false;
        c->beingDismissed_ = false;
    }
    if (reappear) endAppearanceTransition();
    presented_.reset();
    // Runs after presented_ is cleared, so the completion can present another controller.
    if (completion) completion();
}

// Made on demand with no presenter, so a delegate can be set before present() fills that in.
std::shared_ptr<UIPresentationController> UIViewController::presentationController() {
    if (!presentationController_) presentationController_ = std::make_shared<UIPresentationController>(weak_from_this(), std::weak_ptr<UIViewController>());
    return presentationController_;
}

std::shared_ptr<UIPresentationController> UIViewController::popoverPresentationController() {
    if (modalPresentationStyle != UIModalPresentationStyle::popover) return nullptr;
    return presentationController();
}

bool UIViewController::userSwipeToDismiss() {
    auto root = presentationRoot();
    auto presenter = root->presenting_.lock();
    // Refused when not presented, when something is presented on top, or for the two full-screen
    // styles.
    if (!presenter || root->presented_ || !keepsPresenterVisible(root->modalPresentationStyle) ||
        root->modalPresentationStyle == UIModalPresentationStyle::overFullScreen)
        return false;
    auto controller = root->presentationController();
    auto delegate = controller->delegate.lock();
    // isModalInPresentation is tested first, so the delegate is not asked in that case, but it
    // still hears of the attempt.
    if (root->isModalInPresentation || (delegate && !delegate->presentationControllerShouldDismiss(*controller))) {
        if (delegate) delegate->presentationControllerDidAttemptToDismiss(*controller);
        return false;
    }
    if (delegate) delegate->presentationControllerWillDismiss(*controller);
    presenter->dismissPresented(true, nullptr);
    if (delegate) delegate->presentationControllerDidDismiss(*controller);
    return true;
}

// The request climbs the parents and ends in nullptr at a controller without one.
std::shared_ptr<UIViewControllerTransitionCoordinator> UIViewController::transitionCoordinator() const {
    auto p = parent();
    return p ? p->transitionCoordinator() : nullptr;
}

}  // namespace ui
