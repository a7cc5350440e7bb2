#include "platform/ui/PresentationRule.h"

#include <vector>

#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIViewController.h"

namespace ui {

namespace {

// The root of `controller`'s containers: the one that presents, and is presented, on their behalf.
std::shared_ptr<UIViewController> containersRoot(UIViewController& controller) {
    auto node = controller.shared_from_this();
    while (auto parent = node->parent()) node = parent;
    return node;
}

// What is presented over `base`, lowest first.
std::vector<std::shared_ptr<UIViewController>> presentedOver(UIViewController& base) {
    std::vector<std::shared_ptr<UIViewController>> chain;
    for (auto above = base.presentedViewController(); above; above = above->presentedViewController()) {
        chain.push_back(above);
    }
    return chain;
}

bool isWaitingAlert(const UIViewController& controller) {
    const auto* alert = dynamic_cast<const UIAlertController*>(&controller);
    return alert && alert->preferredStyle() == UIAlertController::Style::alert;
}

void tellOwnersTopMostFirst(const std::vector<std::shared_ptr<UIViewController>>& chain) {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) tellOwnerOfDismissal(**it);
}

}  // namespace

std::shared_ptr<UIViewController> topMostPresenter(UIViewController& from) {
    auto presenter = containersRoot(from);
    while (auto above = presenter->presentedViewController()) presenter = above;
    return presenter;
}

bool presentOverTopMost(UIViewController& from, const std::shared_ptr<UIViewController>& controller, bool animated) {
    if (!controller) return false;
    const auto presenter = topMostPresenter(from);
    // A controller on screen already (presented, or presenting) cannot be presented again.
    if (presenter.get() == controller.get() || controller->presentingViewController() ||
        controller->presentedViewController()) {
        return false;
    }
    presenter->present(controller, animated);
    return controller->presentingViewController() == presenter;
}

void takeDown(UIViewController& presented, bool animated, std::function<void()> completion) {
    const auto shown = containersRoot(presented);
    const auto presenter = shown->presentingViewController();
    if (!presenter) {
        if (completion) completion();
        return;
    }
    const auto over = presentedOver(*shown);
    presenter->dismiss(animated, std::move(completion));
    tellOwnersTopMostFirst(over);
}

void takeDownAllOver(UIViewController& root, bool animated, WaitingAlerts alerts) {
    auto base = containersRoot(root);
    auto chain = presentedOver(*base);
    if (alerts == WaitingAlerts::stay) {
        // Only what is over the top-most alert goes: taking down what it was shown over would take it too.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (!isWaitingAlert(**it)) continue;
            base = *it;
            chain.erase(chain.begin(), it.base());
            break;
        }
    }
    if (chain.empty()) return;
    base->dismiss(animated);
    // Once all are down: an owner that closes its flow finds nothing left to take down.
    tellOwnersTopMostFirst(chain);
}

void tellOwnerOfDismissal(UIViewController& controller) {
    if (auto* browser = dynamic_cast<SFSafariViewController*>(&controller)) {
        if (auto delegate = browser->delegate.lock()) delegate->safariViewControllerDidFinish(*browser);
        return;
    }
    if (auto* composer = dynamic_cast<MFMailComposeViewController*>(&controller)) {
        if (auto delegate = composer->mailComposeDelegate.lock()) {
            delegate->mailComposeControllerDidFinish(*composer, MFMailComposeResult::cancelled, std::nullopt);
        }
        return;
    }
    const auto presentation = controller.presentationController();
    if (auto delegate = presentation->delegate.lock()) delegate->presentationControllerDidDismiss(*presentation);
}

}  // namespace ui
