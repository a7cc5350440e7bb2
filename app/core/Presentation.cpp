#include "app/core/Presentation.h"

#include <vector>

#include "app/core/AppEnvironment.h"
#include "monitoring/Monitoring.h"
#include "platform/dispatch/MainThreadCheck.h"
#include "platform/logging/Labelled.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIViewController.h"

namespace kestrova {

namespace {

// The root of `controller`'s containers: the one that presents on their behalf.
std::shared_ptr<ui::UIViewController> containerRoot(ui::UIViewController& controller) {
    auto node = controller.shared_from_this();
    while (auto parent = node->parent()) node = parent;
    return node;
}

void logNotShown(const std::string& source, const std::string& what) {
    logging::labelled(AppEnvironment::current().monitoring->logger, source)
        .warning("Presentation could not be shown", {{"controller", what}});
}

// What the person closing `controller` would have told its owner.
void tellDismissed(ui::UIViewController& controller) {
    if (auto* browser = dynamic_cast<ui::SFSafariViewController*>(&controller)) {
        if (auto delegate = browser->delegate.lock()) delegate->safariViewControllerDidFinish(*browser);
        return;
    }
    if (auto* composer = dynamic_cast<ui::MFMailComposeViewController*>(&controller)) {
        if (auto delegate = composer->mailComposeDelegate.lock()) {
            delegate->mailComposeControllerDidFinish(*composer, ui::MFMailComposeResult::cancelled, std::nullopt);
        }
        return;
    }
    const auto presentation = controller.presentationController();
    if (auto delegate = presentation->delegate.lock()) delegate->presentationControllerDidDismiss(*presentation);
}

}  // namespace

std::shared_ptr<ui::UIViewController> topMostPresenter(ui::UIViewController& from) {
    auto presenter = containerRoot(from);
    while (auto above = presenter->presentedViewController()) presenter = above;
    return presenter;
}

bool presentOnTop(ui::UIViewController& from, const std::shared_ptr<ui::UIViewController>& controller,
                  const std::string& source, bool animated, std::function<void()> completion) {
    dispatch::requireMainThread("presentOnTop");
    if (!controller) {
        logNotShown(source, "none");
        return false;
    }
    const auto presenter = topMostPresenter(from);
    // A controller on screen already (presented, or presenting) cannot be presented again.
    if (presenter.get() == controller.get() || controller->presentingViewController() ||
        controller->presentedViewController()) {
        logNotShown(source, controller->className());
        return false;
    }
    presenter->present(controller, animated);
    if (controller->presentingViewController() != presenter) {
        logNotShown(source, controller->className());
        return false;
    }
    if (completion) completion();
    return true;
}

void dismissPresentation(ui::UIViewController& presented, bool animated, std::function<void()> completion) {
    dispatch::requireMainThread("dismissPresentation");
    const auto shown = containerRoot(presented);
    if (const auto presenter = shown->presentingViewController()) {
        presenter->dismiss(animated, std::move(completion));
    } else if (completion) {
        completion();
    }
}

void dismissPresentations(ui::UIViewController& root, bool animated) {
    dispatch::requireMainThread("dismissPresentations");
    const auto base = containerRoot(root);
    std::vector<std::shared_ptr<ui::UIViewController>> chain;
    for (auto above = base->presentedViewController(); above; above = above->presentedViewController()) {
        chain.push_back(above);
    }
    if (chain.empty()) return;
    base->dismiss(animated);
    // Top-most first, once all are down: an owner that closes its flow finds nothing left to take down.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) tellDismissed(**it);
}

}  // namespace kestrova
