#pragma once
// The job-search criteria flow: contract types, job categories, locations (with the edit-location
// screen) and start date, each step saving its own part, then, where it applies, the job-alert
// and shortlist subscription step. One coordinator serves the end of onboarding, the shortlist
// opt-in and the profile (and the screens that send the "search criteria" action).
//
//     auto flow = SearchCriteriaCoordinator::make(navigationController, window,
//                                                 SearchCriteriaCoordinator::NavigationType::update, source);
//     parent->startChild(flow, [weak](SearchCriteriaCoordinator& ended) { ...remove it... });
#include <memory>
#include <vector>

#include "NavigationRouter/NavigationAction.h"
#include "app/criteria/AvailableSearchCriteriaStore.h"
#include "app/criteria/ShortlistFlows.h"
#include "app/core/Coordinator.h"
#include "app/core/PushedFlow.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Unit.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace kestrova {

class SearchCriteriaCoordinator;
struct GooglePlaceLocation;
struct UserProfile;

// What the starter does when the flow ends (Coordinator::reportFlowEnd): it removes the flow
// from its children.
using SearchCriteriaCoordinatorDelegate = FlowEnd<SearchCriteriaCoordinator>;

class SearchCriteriaCoordinator : public Coordinator, public PushedFlow {
public:
    enum class NavigationType { onboarding, optinShortlist, update };

    // Records the stack (none for onboarding, which replaces it) and becomes the navigation
    // controller's delegate (PushedFlow).
    static std::shared_ptr<SearchCriteriaCoordinator> make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                           std::shared_ptr<ui::UIWindow> window, NavigationType navigationType,
                                                           SearchCriteriaCompletionSource source);

    const NavigationType navigationType;
    const std::shared_ptr<criteria::AvailableSearchCriteriaStore> store = std::make_shared<criteria::AvailableSearchCriteriaStore>();
    const std::shared_ptr<ui::UINavigationController> navigationController;
    const std::vector<std::shared_ptr<ui::UIViewController>> initialViewControllers;
    const std::weak_ptr<ui::UIWindow> window;
    const SearchCriteriaCompletionSource source;
    // Handed to the subscription step; this coordinator never sends on it.
    reactive::PassthroughSubject<reactive::Unit> optinShortlistPublisher;

    // Shows the contract-types step.
    void start() override;
    std::string typeName() const override { return "SearchCriteriaCoordinator"; }

    void showJobCategoryStep();
    void showLocationsStep();
    void showEditLocation(const GooglePlaceLocation& location);
    void showBeginningDateStep();
    void beginningDateDidFinish(const UserProfile& profile);
    void showJobAlertShortlistSubscriptionStep();
    void handle(const ShortlistFlows::Navigation& navigation);
    // The steps are over: back to the stack the flow found (onboarding leaves it as it stands, for
    // the parent to replace), and the parent is told once it is there.
    void leave();

    void navigationControllerDidShow(ui::UINavigationController& navigationController,
                                     const std::shared_ptr<ui::UIViewController>& viewController, bool animated) override;

    SearchCriteriaCoordinator(std::shared_ptr<ui::UINavigationController> navigationController, std::shared_ptr<ui::UIWindow> window,
                              NavigationType navigationType, SearchCriteriaCompletionSource source);

protected:
    void flowDidEnd() override;

private:
    // The start-date step's subscriptions (the signed-in profile, the step's end), replaced at each
    // visit of the step rather than added to.
    reactive::SubscriptionBag beginningDateStep_;
    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
