#pragma once
// The experiences flow: the list of the profile's experiences (or, with none yet, the add screen
// at once), the add and edit screens, and the end of the flow once the stack is back on (or
// below) the screens it found. Screens it pushed are removed by identity, never as "the top
// screen", so an answer that arrives after the student went elsewhere removes only its own.
//
//     auto flow = ExperienceCoordinator::make(navigationController, window);
//     parent->startChild(flow, [weak](ExperienceCoordinator& ended) { ...remove it... });
#include <memory>
#include <string>
#include <vector>

#include "app/core/Coordinator.h"
#include "app/core/PushedFlow.h"
#include "models/SharedModels/Experience.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"

namespace kestrova {

class ExperienceCoordinator;
class UserProfile;

// What the starter does when the flow ends (Coordinator::reportFlowEnd).
using ExperiencesCoordinatorDelegate = FlowEnd<ExperienceCoordinator>;

class ExperienceCoordinator : public Coordinator, public PushedFlow {
public:
    // Records the stack and becomes the navigation controller's delegate.
    static std::shared_ptr<ExperienceCoordinator> make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                       std::shared_ptr<ui::UIWindow> window);

    const std::shared_ptr<ui::UINavigationController> navigationController;
    const std::vector<std::shared_ptr<ui::UIViewController>> initialViewControllers;
    const std::shared_ptr<ui::UIWindow> window;

    // The list when the profile has experiences, else the add screen; nothing while nobody is
    // signed in. Later profile changes push nothing.
    void start() override;
    std::string typeName() const override { return "ExperienceCoordinator"; }

    ExperienceCoordinator(std::shared_ptr<ui::UINavigationController> navigationController, std::shared_ptr<ui::UIWindow> window);

protected:
    void flowDidEnd() override;

private:
    std::shared_ptr<ui::UIViewController> makeListScreen();
    void pushAddScreen();
    void pushEditScreen(const Experience& experience);
    void didAddExperience(const std::weak_ptr<ui::UIViewController>& addScreen);
    void didFinishEdit(const UserProfile& profile, const std::weak_ptr<ui::UIViewController>& editScreen);
    // Takes the screen off the stack wherever it stands; nothing when it is gone already.
    void remove(const std::shared_ptr<ui::UIViewController>& screen);

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
