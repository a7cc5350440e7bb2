#include "platform/views/HostingController.h"

#include <algorithm>
#include <mutex>

#include "platform/ui/PresentationRule.h"
#include "platform/ui/UINavigationController.h"

namespace views {

UIHostingController::UIHostingController(Node rootView) : host_(Host::make(std::move(rootView))) {
    host_->setController(this);
}

UIHostingController::~UIHostingController() { host_->setController(nullptr); }

std::shared_ptr<UIHostingController> UIHostingController::make(Node rootView) {
    return std::make_shared<UIHostingController>(std::move(rootView));
}

namespace {

// The classes made at run time: our views have no object runtime, so a class is its name, a
// subclass of the view's class whose keyboard reaction does nothing. One per view class.
struct KeyboardIgnoringClasses {
    std::mutex mutex;
    std::vector<std::string> names;
};

KeyboardIgnoringClasses& keyboardIgnoringRegistry() {
    static KeyboardIgnoringClasses registry;
    return registry;
}

}  // namespace

void UIHostingController::disableKeyboardAvoidance() {
    const auto hostingView = view();
    const std::string name = hostingView->className() + "_IgnoresKeyboard";
    {
        auto& registry = keyboardIgnoringRegistry();
        std::lock_guard lock(registry.mutex);
        if (std::find(registry.names.begin(), registry.names.end(), name) == registry.names.end()) {
            registry.names.push_back(name);
        }
    }
    hostingView->setRuntimeClassName(name);
    keyboardAvoidanceDisabled_ = true;
}

std::vector<std::string> UIHostingController::keyboardIgnoringClasses() {
    auto& registry = keyboardIgnoringRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.names;
}

void UIHostingController::setRootView(Node rootView) { host_->setRoot(std::move(rootView)); }

void UIHostingController::viewWillAppear(bool animated) {
    ui::UIViewController::viewWillAppear(animated);
    host_->render();
    host_->setOnScreen(true);
}

void UIHostingController::viewDidDisappear(bool animated) {
    ui::UIViewController::viewDidDisappear(animated);
    host_->setOnScreen(false);
}

void UIHostingController::dismissFromContent() {
    if (dismissHandler) {
        auto handler = dismissHandler;
        handler();
        return;
    }
    if (auto nav = navigationController()) {
        auto stack = nav->viewControllers();
        auto it = std::find(stack.begin(), stack.end(), shared_from_this());
        if (it != stack.end() && it != stack.begin()) {
            nav->popToViewController(*(it - 1), true);
            return;
        }
    }
    // This screen's presentation with whatever is over it; their owners hear it.
    ui::takeDown(*this, true);
}

}  // namespace views
