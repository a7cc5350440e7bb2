#pragma once
// The onboarding after sign-up (or found due at launch): the goal choice, then the job-search
// criteria flow in its onboarding form, then the hand-over to the root coordinator, which starts
// the main flow. The goal screen and the criteria's first step each replace the whole stack, so
// there is no way back to the sign-up screens or to the goal screen. For the same reason it is
// not a pushed flow: nothing the user does on the stack ends it, and it never removes itself; it
// reports its end and its parent drops it.
//
//     auto onboarding = std::make_shared<OnBoardingCoordinator>(navigationController, window);
//     startChild(onboarding, [weak](OnBoardingCoordinator& ended) { ...remove it, start the main flow... });
#include <memory>
#include <string>

#include "app/core/Coordinator.h"
#include "app/criteria/SearchCriteriaCoordinator.h"
#include "platform/reactive/Cancellable.h"

namespace ui {
class UINavigationController;
class UIWindow;
}  // namespace ui

namespace kestrova {

class OnBoardingCoordinator;

// What the parent does when the onboarding is over (Coordinator::reportFlowEnd): it removes it
// from its children and starts the main flow.
using OnBoardingCoordinatorDelegate = FlowEnd<OnBoardingCoordinator>;

class OnBoardingCoordinator : public Coordinator {
public:
    OnBoardingCoordinator(std::shared_ptr<ui::UINavigationController> navigationController, std::shared_ptr<ui::UIWindow> window);

    // The root coordinator's, shared with every flow of the app.
    const std::shared_ptr<ui::UINavigationController> navigationController;
    // Held weakly: the window owns the stack whose screens this coordinator's models live in.
    const std::weak_ptr<ui::UIWindow> window;

    // Shows the goal choice.
    void start() override;
    std::string typeName() const override { return "OnBoardingCoordinator"; }

    // The goal choice as the only screen of the stack, nothing preselected.
    void showSegmentationChoice();
    // The criteria flow in its onboarding form, as the only child; its first step replaces the stack.
    void startSearchCriteria();
    // The criteria flow is over: it is removed, and the onboarding with it.
    void searchCriteriaCoordinatorDidFinish(SearchCriteriaCoordinator& coordinator);

private:
    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
