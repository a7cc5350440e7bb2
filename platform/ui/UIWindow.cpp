/*
 * Ties a window to its root controller: the root's view is loaded and attached, and its appearance
 * callbacks driven, once the window shows. A window from make() starts hidden, takes a root, and
 * shows it on makeKeyAndVisible(). One process-wide slot names the key window, and scenes find
 * theirs by comparing against it.
 */
#include "platform/ui/UIWindow.h"

#include "platform/ui/UIApplication.h"

namespace ui {

namespace {
// Weak, so being key does not keep a window alive; once it is destroyed the slot reads as null.
std::weak_ptr<UIWindow>& keyWindowSlot() {
    static std::weak_ptr<UIWindow> slot;
    return slot;
}
}  // namespace

UIScreen& UIScreen::main() {
    static UIScreen screen;
    return screen;
}

UIDevice& UIDevice::current() {
    static UIDevice device;
    return device;
}

UIWindow::UIWindow(std::weak_ptr<UIWindowScene> scene) : UIWindow() { scene_ = std::move(scene); }

std::shared_ptr<UIWindow> UIWindow::make(std::weak_ptr<UIWindowScene> scene) {
    auto window = std::make_shared<UIWindow>(scene);
    if (auto s = scene.lock()) s->windows.push_back(window);
    window->isHidden = true;
    return window;
}

UIWindow::~UIWindow() = default;

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    if (controller == root_) return;
    auto old = std::move(root_);
    root_ = std::move(controller);
    // isViewLoaded() comes first because view() would load a view just to remove it.
    if (old && old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
    const bool visible = !isHidden;
    if (visible) installRootView();
    // The two transitions interleave: both begin before either ends, and the old root goes first
    // in each half.
    if (visible && old) old->beginAppearanceTransition(false, false);
    if (visible && root_) root_->beginAppearanceTransition(true, false);
    if (visible && old) old->endAppearanceTransition();
    if (visible && root_) root_->endAppearanceTransition();
}

void UIWindow::makeKeyAndVisible() {
    // Set before the early return, so a window already visible can become key without its root
    // appearing twice.
    keyWindowSlot() = std::static_pointer_cast<UIWindow>(shared_from_this());
    if (!isHidden) return;
    isHidden = false;
    installRootView();
    if (root_) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

void UIWindow::installRootView() {
    // The root's view loads when the window shows, not before.
    if (!root_) return;
    auto v = root_->view();
    v->frame = bounds();
    if (v->superview().get() != this) addSubview(v);
}

bool UIWindow::isKeyWindow() const { return keyWindowSlot().lock().get() == this; }

std::shared_ptr<UIViewController> UIWindow::topViewController() const {
    auto top = root_;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

std::shared_ptr<UIWindow> UIWindowScene::keyWindow() const {
    for (auto& w : windows) {
        if (auto window = w.lock(); window && window->isKeyWindow()) return window;
    }
    return nullptr;
}

std::shared_ptr<UIWindow> currentKeyWindow() { return keyWindowSlot().lock(); }
void clearKeyWindow() { keyWindowSlot().reset(); }

}  // namespace ui
