#pragma once
// The short flow that tells the student the profile can now be shortlisted: the shortlist-enabled
// screen presented over the owner's navigation controller in a navigation controller of its own,
// the add-experience flow inside that sheet, and the end told to the owner once, after the close
// button's dismissal or at once for a swipe down.
//
//     auto flow = ShortlistEnabledCoordinator::make(navigationController, window);
//     owner->startChild(flow, [weak](ShortlistEnabledCoordinator& ended) { ...remove it... });
#include <functional>
#include <memory>
#include <string>

#include "app/core/Coordinator.h"
#include "app/profile/experiences/ExperienceCoordinator.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace kestrova {

class ShortlistEnabledCoordinator;

// What the owner does when the flow ends (Coordinator::reportFlowEnd): it removes the flow from
// its children.
using ShortlistEnabledCoordinatorDelegate = FlowEnd<ShortlistEnabledCoordinator>;

class ShortlistEnabledCoordinator : public Coordinator, public ui::UIAdaptivePresentationControllerDelegate {
public:
    // Also makes the coordinator the delegate of its sheet's presentation controller.
    static std::shared_ptr<ShortlistEnabledCoordinator> make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                             std::shared_ptr<ui::UIWindow> window);

    const std::shared_ptr<ui::UINavigationController> navigationController;
    const std::shared_ptr<ui::UINavigationController> flowNavigationController = ui::UINavigationController::make();
    const std::shared_ptr<ui::UIWindow> window;

    // Presents the screen, animated, as a sheet that can be swiped down.
    void start() override;
    std::string typeName() const override { return "ShortlistEnabledCoordinator"; }

    void presentationControllerDidDismiss(ui::UIPresentationController& presentationController) override;

    ShortlistEnabledCoordinator(std::shared_ptr<ui::UINavigationController> navigationController, std::shared_ptr<ui::UIWindow> window);

private:
    void showAddExperience();
    void close();

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

// The flow with its end given (told once, whichever way the flow ended); not started yet.
std::shared_ptr<ShortlistEnabledCoordinator> makeShortlistEnabledFlow(std::shared_ptr<ui::UINavigationController> navigationController,
                                                                      std::shared_ptr<ui::UIWindow> window,
                                                                      ShortlistEnabledCoordinatorDelegate didFinish);

}  // namespace kestrova
