#pragma once
// The short flow that tells the student the profile can now be shortlisted: the shortlist-enabled
// screen presented over the owner's navigation controller in a navigation controller of its own,
// the add-experience flow inside that sheet, and the end told to the owner once, after the close
// button's dismissal or at once for a swipe down.
//
//     auto flow = ShortlistEnabledCoordinator::make(navigationController, window);
//     flow->delegate = owner;  // a ShortlistEnabledCoordinatorDelegate, held weakly
//     owner->addChild(flow);
//     flow->start();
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

class ShortlistEnabledCoordinatorDelegate {
public:
    virtual ~ShortlistEnabledCoordinatorDelegate() = default;
    // The flow is over: the owner removes it from its children.
    virtual void shortlistEnabledCoordinatorDidFinish(ShortlistEnabledCoordinator& coordinator) = 0;
};

class ShortlistEnabledCoordinator : public Coordinator,
                                    public ui::UIAdaptivePresentationControllerDelegate,
                                    public ExperiencesCoordinatorDelegate {
public:
    // Also makes the coordinator the delegate of its sheet's presentation controller.
    static std::shared_ptr<ShortlistEnabledCoordinator> make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                             std::shared_ptr<ui::UIWindow> window);

    std::weak_ptr<ShortlistEnabledCoordinatorDelegate> delegate;
    // A delegate made for this flow alone (see makeShortlistEnabledFlow), kept as long as the flow.
    std::shared_ptr<void> retainedDelegate;
    const std::shared_ptr<ui::UINavigationController> navigationController;
    const std::shared_ptr<ui::UINavigationController> flowNavigationController = ui::UINavigationController::make();
    const std::shared_ptr<ui::UIWindow> window;

    // Presents the screen, animated, as a sheet that can be swiped down.
    void start() override;
    std::string typeName() const override { return "ShortlistEnabledCoordinator"; }

    void presentationControllerDidDismiss(ui::UIPresentationController& presentationController) override;
    void experiencesCoordinatorDidFinish(ExperienceCoordinator& coordinator) override;

    ShortlistEnabledCoordinator(std::shared_ptr<ui::UINavigationController> navigationController, std::shared_ptr<ui::UIWindow> window);

private:
    void showAddExperience();
    void close();
    // Tells the owner once, whichever way the flow ended.
    void finish();
    bool finished_ = false;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

// The flow with a delegate that hands its end to `didFinish`; not started yet.
std::shared_ptr<ShortlistEnabledCoordinator> makeShortlistEnabledFlow(std::shared_ptr<ui::UINavigationController> navigationController,
                                                                      std::shared_ptr<ui::UIWindow> window,
                                                                      std::function<void(Coordinator&)> didFinish);

}  // namespace kestrova
