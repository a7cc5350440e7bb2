#pragma once
// One shortlist offer on top of the main navigation stack: the detail screen, pushed, while the
// offer can still be read (answered, or before its deadline); otherwise the expired notice,
// presented in a navigation controller of its own over whatever is presented already. The flow
// ends when the detail screen has left the stack (a pop below it included, PushedFlow), when the
// notice's close button has dismissed it, when the notice is swiped down, or at once when the
// notice could not be shown; it tells its delegate once.
//
//     auto flow = ShortlistDetailsCoordinator::make(navigationController, shortlist, action);
//     startChild(flow, [weak](ShortlistDetailsCoordinator& ended) { ...remove it... });
#include <memory>
#include <optional>

#include "NavigationRouter/NavigationAction.h"
#include "app/core/Coordinator.h"
#include "app/core/PushedFlow.h"
#include "models/SharedModels/Shortlist.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIViewController.h"

namespace kestrova {

class ShortlistDetailsCoordinator;

// What the starter does when the flow ends (Coordinator::reportFlowEnd).
using ShortlistDetailsCoordinatorDelegate = FlowEnd<ShortlistDetailsCoordinator>;

class ShortlistDetailsCoordinator : public Coordinator,
                                    public PushedFlow,
                                    public ui::UIAdaptivePresentationControllerDelegate {
public:
    static std::shared_ptr<ShortlistDetailsCoordinator> make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                             Shortlist shortlist, std::optional<ShortlistAction> action);
    ShortlistDetailsCoordinator(std::shared_ptr<ui::UINavigationController> navigationController, Shortlist shortlist,
                                std::optional<ShortlistAction> action);

    const std::shared_ptr<ui::UINavigationController> navigationController;
    const Shortlist shortlist;
    const std::optional<ShortlistAction> action;

    // Answered offers always open their details; others open the notice when their deadline is
    // strictly earlier than the environment's clock.
    void start() override;
    std::string typeName() const override { return "ShortlistDetailsCoordinator"; }

    static bool isExpired(const Shortlist& shortlist, foundation::Date now);

    void presentationControllerDidDismiss(ui::UIPresentationController& presentationController) override;

protected:
    void flowDidEnd() override;

private:
    void showShortlistDetail();
    void presentExpiredShortlist();

    // Last, so that the subscriptions end before the members their closures read.
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
