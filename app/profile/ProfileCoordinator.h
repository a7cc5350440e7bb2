#pragma once
// The profile area of the signed-in app. It builds the profile page, turns the page's requests
// into the flows of the other features (criteria, languages, resume, settings, shortlist, online
// tests) and of its own (the edit form, the experiences), carries out the router's actions handed
// to it by the main coordinator, and tells its parent when the student has left the area.
//
//     auto profile = ProfileCoordinator::make(navigationController, window);
//     main->startChild(profile, [weak](ProfileCoordinator& ended) { ...remove it... });
//     profile->navigate(NavigationAction::profile());
#include <memory>
#include <string>
#include <vector>

#include "NavigationRouter/NavigationAction.h"
#include "app/core/Coordinator.h"
#include "app/core/PushedFlow.h"
#include "app/profile/ProfileNavigationAction.h"
#include "app/profile/experiences/ExperienceCoordinator.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Unit.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace kestrova {

class ProfileCoordinator;

// What the parent does when the student has left the profile area (Coordinator::reportFlowEnd):
// it removes the coordinator.
using ProfileCoordinatorDelegate = FlowEnd<ProfileCoordinator>;

class ProfileCoordinator : public Coordinator, public PushedFlow {
public:
    using NavigationAction = ProfileNavigationAction;

    static std::shared_ptr<ProfileCoordinator> make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                    std::shared_ptr<ui::UIWindow> window);

    const std::shared_ptr<ui::UINavigationController> navigationController;
    const std::shared_ptr<ui::UIWindow> window;
    // Fired when the shortlist onboarding ends with an opt-in; the shortlist card listens.
    reactive::PassthroughSubject<reactive::Unit> optinShortlistPublisher;
    const bool isNavigationBarHidden;
    // The stack the coordinator shows: the one it found, then the profile page once built.
    std::vector<std::shared_ptr<ui::UIViewController>> navigationStack;

    // Builds the profile page; shows nothing by itself.
    void start() override;
    std::string typeName() const override { return "ProfileCoordinator"; }
    // One router action inside the profile area.
    void navigate(const ::kestrova::NavigationAction& action);

    void navigationControllerDidShow(ui::UINavigationController& navigationController,
                                     const std::shared_ptr<ui::UIViewController>& viewController, bool animated) override;

    ProfileCoordinator(std::shared_ptr<ui::UINavigationController> navigationController, std::shared_ptr<ui::UIWindow> window);

    // For tests only.
    std::size_t subscriptionCountForTesting() const { return cancellables.size(); }

protected:
    void flowDidEnd() override;

private:
    void handle(const NavigationAction& action);
    void push(const std::shared_ptr<ui::UIViewController>& controller);
    void showProfile();
    // A child flow made by another feature through the hub, its end given: added and started (a
    // missing one is a wiring fault).
    void startInstalled(const std::shared_ptr<Coordinator>& child, const char* flowName);
    void childDidFinish(Coordinator& child, bool takeNavigationDelegate);
    // The edit form and the experiences flow.
    void showEditProfile();
    void startExperiencesFlow();
    // After a child ended with the stack back below the profile page (a pop to the root while a
    // child ran), the area is left too.
    void endIfLeft();

    std::shared_ptr<ui::UIViewController> profileScreen_;
    // The edit form's goal card, and the journey choice it opened: replaced by the next opening,
    // never added to.
    reactive::AnyCancellable goalCardRedirect_;
    reactive::AnyCancellable goalChoiceFinish_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
