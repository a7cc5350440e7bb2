#include "app/core/PushedFlow.h"

#include <algorithm>

namespace kestrova {

PushedFlow::PushedFlow(std::shared_ptr<ui::UINavigationController> navigationController)
    : flowNavigationController(std::move(navigationController)),
      initialViewControllersCount_(flowNavigationController ? flowNavigationController->viewControllers().size() : 0) {}

void PushedFlow::becomeNavigationDelegate(const std::shared_ptr<PushedFlow>& self) {
    if (flowNavigationController) flowNavigationController->delegate = self;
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
                                             const std::shared_ptr<ui::UIViewController>&, bool) {
    if (ended_ || !isFlowOver(navigationController, initialViewControllersCount_)) return;
    ended_ = true;
    flowDidEnd();
}

void PushedFlow::endFlow() {
    if (ended_) return;
    ended_ = true;
    flowDidEnd();
}

}  // namespace kestrova
