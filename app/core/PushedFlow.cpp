#include "app/core/PushedFlow.h"

#include <algorithm>

namespace kestrova {

PushedFlow::PushedFlow(std::shared_ptr<ui::UINavigationController> navigationController)
    : flowNavigationController(std::move(navigationController)),
      initialViewControllersCount_(flowNavigationController ? flowNavigationController->viewControllers().size() : 0) {}

void PushedFlow::becomeNavigationDelegate(const std::shared_ptr<PushedFlow>& self) {
    self_ = self;
    if (!flowNavigationController) return;
    const auto current = flowNavigationController->delegate.lock();
    if (current.get() != static_cast<ui::UINavigationControllerDelegate*>(this)) previousDelegate_ = current;
    flowNavigationController->delegate = self;
}

void PushedFlow::takeNavigationDelegateBack() {
    if (ended_ || !flowNavigationController) return;
    if (auto self = self_.lock()) flowNavigationController->delegate = self;
}

void PushedFlow::handDelegateBack() {
    if (!flowNavigationController) return;
    if (flowNavigationController->delegate.lock().get() == static_cast<ui::UINavigationControllerDelegate*>(this)) {
        flowNavigationController->delegate = previousDelegate_;
    }
}

bool PushedFlow::isFlowOver(const ui::UINavigationController& navigationController,
                            std::size_t initialViewControllersCount) {
    const auto transition = navigationController.transitionCoordinator();
    if (!transition) return false;
    const auto from = transition->viewController(ui::UIViewControllerTransitionCoordinator::Key::from);
    if (!from) return false;
    const auto stack = navigationController.viewControllers();
    if (std::find(stack.begin(), stack.end(), from) != stack.end()) return false;  // a push
    // Deeper than the recorded stack: still inside the flow. Back at it, or below it (a pop to the
    // root past a parent flow's screens), the user has left.
    return stack.size() <= initialViewControllersCount;
}

void PushedFlow::navigationControllerDidShow(ui::UINavigationController& navigationController,
                                             const std::shared_ptr<ui::UIViewController>& viewController, bool animated) {
    if (ended_ || !isFlowOver(navigationController, initialViewControllersCount_)) return;
    end(&navigationController, viewController, animated);
}

void PushedFlow::endFlow() {
    if (ended_) return;
    // Inside a transition (a child's end heard from a pop), the delegate below hears it as it
    // stands and judges by its own recorded stack; outside one there is nothing to pass on. The
    // controller is held here: the owner may release this flow, members included, at its end.
    const auto navigation = flowNavigationController;
    std::shared_ptr<ui::UIViewController> shown;
    bool animated = false;
    if (navigation) {
        if (const auto transition = navigation->transitionCoordinator()) {
            shown = transition->viewController(ui::UIViewControllerTransitionCoordinator::Key::to);
            animated = transition->isAnimated();
        }
    }
    end(shown ? navigation.get() : nullptr, shown, animated);
}

void PushedFlow::end(ui::UINavigationController* navigationController, const std::shared_ptr<ui::UIViewController>& shown,
                     bool animated) {
    if (ended_) return;
    ended_ = true;
    // Kept before the owner hears of the end: it may drop this flow, and the chain with it.
    const auto previous = previousDelegate_.lock();
    handDelegateBack();
    flowDidEnd();
    // The flow this one was pushed over hears the same transition: a pop past both ends both.
    if (previous && navigationController && shown) previous->navigationControllerDidShow(*navigationController, shown, animated);
}

}  // namespace kestrova
