#include "platform/views/HostingController.h"

#include <algorithm>

#include "platform/ui/UINavigationController.h"

namespace views {

UIHostingController::UIHostingController(Node rootView) : host_(Host::make(std::move(rootView))) {
    host_->setController(this);
}

UIHostingController::~UIHostingController() { host_->setController(nullptr); }

std::shared_ptr<UIHostingController> UIHostingController::make(Node rootView) {
    return std::make_shared<UIHostingController>(std::move(rootView));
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
    if (presentingViewController()) dismiss(true);
}

}  // namespace views
